#pragma once
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

namespace eng {

class Script;

// The injection points of one script type: fields and injected initializers that the
// dependency-injection container fills, declared once per type in a static Inject (see
// InjectionType). The container lives in engine/di; this is only the description.
class InjectionInfo {
public:
    // One object a point needs: its type and the identifier it must be bound under (empty: none).
    struct Request {
        std::type_index type = typeid(void);
        std::string typeName;
        std::string id;
    };
    struct Point {
        enum class Kind { Field, Method };
        Kind kind = Kind::Field;
        std::string name;
        std::vector<Request> requests;  // a field: one; an initializer: one per parameter
        // Receives the resolved objects in request order, each a pointer to the requested type.
        std::function<void(Script& target, void* const* objects)> apply;
    };

    const std::vector<Point>& Points() const { return points_; }
    bool IsEmpty() const { return points_.empty(); }

    void Add(Point point) { points_.push_back(std::move(point)); }
    void Append(const InjectionInfo& other) { points_.insert(points_.end(), other.points_.begin(), other.points_.end()); }

    // "GameStatusHandler" for a type in the global namespace; "eng::Container" otherwise.
    static std::string ReadableTypeName(const std::type_info& type);

private:
    std::vector<Point> points_;
};

}  // namespace eng
