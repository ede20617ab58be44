#pragma once
#include <string>
#include <type_traits>

#include "engine/scene/FieldCodecs.h"
#include "engine/scene/RecordInfo.h"

namespace eng {

// The fields of a plain struct held by script fields (a list entry such as a unit and its
// catalogue entry). The struct declares them once:
//   static void Describe(eng::StructType<UnitAndPreviewer>& t) { t.Field("unit", &UnitAndPreviewer::unit); }
template <class S>
class StructType : public RecordInfo {
public:
    static const StructType& Get() {
        static const StructType instance = [] {
            StructType t;
            S::Describe(t);
            return t;
        }();
        return instance;
    }

    template <class C, class V>
    void Field(std::string name, V C::*member) {
        static_assert(std::is_base_of_v<C, S>);
        AddField(std::move(name), CodecFor<V>(),
                 [member](void* record) -> void* { return &(static_cast<C*>(static_cast<S*>(record))->*member); });
    }
    // A number field that takes only the numbers in `range`.
    template <class C, class V>
    void Field(std::string name, V C::*member, FieldRange range) {
        static_assert(std::is_arithmetic_v<V> && !std::is_same_v<V, bool>, "a range belongs to a number field");
        Field(std::move(name), member);
        fields_.back().range = range;
    }
};

}  // namespace eng
