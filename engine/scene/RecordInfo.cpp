/*
 * Applies one table of declared fields to a record in three ways: filling it from JSON, copying it
 * to another record, and visiting the references in it. A field's address function turns the
 * record pointer into a member pointer, and its codec does the typed work there. Problems in the
 * content go to the FieldReader and do not stop the reading, so one pass can report several.
 */
#include "engine/scene/RecordInfo.h"

#include <cassert>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace eng {

namespace {

// Passes everything on and counts the errors, so a value its type refused is not also told it
// is out of range.
class ErrorCounter final : public FieldReader {
public:
    explicit ErrorCounter(FieldReader& inner) : inner_(inner) {}
    void Error(const FieldSite& site, std::string message) override {
        ++errors;
        inner_.Error(site, std::move(message));
    }
    const EnumInfo* FindEnum(std::type_index type) const override { return inner_.FindEnum(type); }
    void Reference(const FieldSite& site, ReferenceRequest request) override { inner_.Reference(site, std::move(request)); }
    bool AssetExists(const std::string& path) const override { return inner_.AssetExists(path); }

    int errors = 0;

private:
    FieldReader& inner_;
};

// Whole values below 1e15 in magnitude are written as integers: 360.0 gives "360" and not "360.0",
// while 0.5 stays "0.5".
std::string Number(double v) {
    nlohmann::json j = v;
    if (v == double(int64_t(v)) && std::fabs(v) < 1e15) j = int64_t(v);
    return j.dump();
}

}  // namespace

std::string FieldRange::Describe() const {
    if (max == std::numeric_limits<double>::infinity()) return Number(min) + " or more";
    if (min == -std::numeric_limits<double>::infinity()) return Number(max) + " or less";
    return "a number from " + Number(min) + " to " + Number(max);
}

// The result points into fields_, so it does not survive a later AddField that makes the vector
// grow.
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
        if (!f->range) {
            f->codec->Read(it.value(), f->address(record), reader, member);
            continue;
        }
        // The range is checked on the number as written, once the field's own type took it.
        ErrorCounter counted(reader);
        // Between(0, 360) accepts 360 and refuses 400. The check follows the codec's read, so the
        // error does not undo what the codec may have stored.
        f->codec->Read(it.value(), f->address(record), counted, member);
        if (counted.errors == 0 && it.value().is_number() && !f->range->Contains(it.value().get<double>()))
            reader.Error(member, "expected " + f->range->Describe() + ", got " + it.value().dump());
    }
}

void RecordInfo::CopyFields(void* destination, const void* source) const {
    // address takes a non-const pointer, so the const is cast away to compute where the source
    // member lies.
    for (const FieldInfo& f : fields_)
        f.codec->Copy(f.address(destination), f.address(const_cast<void*>(source)));
}

void RecordInfo::VisitReferences(void* record, ReferenceVisitor& visitor) const {
    for (const FieldInfo& f : fields_) f.codec->VisitReferences(f.address(record), visitor);
}

void RecordInfo::AddField(std::string name, const FieldCodec& codec, std::function<void*(void*)> address,
                          std::optional<FieldRange> range) {
    // Declaring a field twice is a mistake in the Describe function, not in content.
    assert(!FindField(name) && "field declared twice");
    // The codec is kept by address, so it must outlive this table.
    fields_.push_back(FieldInfo{std::move(name), &codec, std::move(address), range});
}

// Base fields keep their order and land after those already declared here; a name that both
// declare trips the assertion in AddField.
void RecordInfo::AddFields(const RecordInfo& base) {
    for (const FieldInfo& f : base.fields_) AddField(f.name, *f.codec, f.address, f.range);
}

}  // namespace eng
