#include "engine/scene/RecordInfo.h"

#include <cassert>

#include <nlohmann/json.hpp>

namespace eng {

const FieldInfo* RecordInfo::FindField(std::string_view name) const {
    for (const FieldInfo& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

void RecordInfo::ReadFields(const nlohmann::json& object, void* record, FieldReader& reader,
                            const FieldSite& site, std::initializer_list<std::string_view> reserved) const {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        bool skip = false;
        for (std::string_view r : reserved) skip = skip || key == r;
        if (skip) continue;
        FieldSite member = site.Member(key);
        const FieldInfo* f = FindField(key);
        if (!f) {
            reader.Error(member, "unknown field");
            continue;
        }
        f->codec->Read(it.value(), f->address(record), reader, member);
    }
}

void RecordInfo::CopyFields(void* destination, const void* source) const {
    for (const FieldInfo& f : fields_)
        f.codec->Copy(f.address(destination), f.address(const_cast<void*>(source)));
}

void RecordInfo::VisitReferences(void* record, ReferenceVisitor& visitor) const {
    for (const FieldInfo& f : fields_) f.codec->VisitReferences(f.address(record), visitor);
}

void RecordInfo::AddField(std::string name, const FieldCodec& codec, std::function<void*(void*)> address) {
    // Declaring a field twice is a mistake in the Describe function, not in content.
    assert(!FindField(name) && "field declared twice");
    fields_.push_back(FieldInfo{std::move(name), &codec, std::move(address)});
}

void RecordInfo::AddFields(const RecordInfo& base) {
    for (const FieldInfo& f : base.fields_) AddField(f.name, *f.codec, f.address);
}

}  // namespace eng
