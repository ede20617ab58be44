/*
 * Keeps a flat list of named script operations and resolves scene calls against it at run time.
 * Add fills the list, with one entry per type and name. Problem and Invoke both resolve a call
 * through Find, so a name reported as unknown is also one that Invoke refuses. Lookups scan
 * linearly and compare names first.
 */
#include "engine/ui/BindingRegistry.h"

#include <algorithm>
#include <typeindex>

namespace eng {

BindingRegistry& BindingRegistry::Default() {
    static BindingRegistry instance;
    return instance;
}

void BindingRegistry::Add(Binding binding) {
    for (Binding& b : bindings_)
        if (b.type == binding.type && b.name == binding.name) {
            // Overwriting in place keeps the entry's position, which decides between base types in
            // Find.
            b = std::move(binding);
            return;
        }
    bindings_.push_back(std::move(binding));
}

// The result points into bindings_, so a later Add may invalidate it.
const BindingRegistry::Binding* BindingRegistry::Find(const Script& target, std::string_view name) const {
    // typeid on a polymorphic reference yields the script's dynamic type, not Script.
    const std::type_index own(typeid(target));
    const Binding* inherited = nullptr;
    for (const Binding& b : bindings_) {
        if (b.name != name) continue;
        if (b.type->CppType() == own) return &b;
        // Among several matching bases the earliest registered wins; the scan continues because an
        // exact match may still follow.
        if (!inherited && b.type->IsInstance(target)) inherited = &b;
    }
    return inherited;
}

std::vector<std::string> BindingRegistry::NamesFor(const Script& target) const {
    std::vector<std::string> names;
    // A name bound on both a type and its base is listed once.
    for (const Binding& b : bindings_)
        if (b.type->IsInstance(target) && std::find(names.begin(), names.end(), b.name) == names.end())
            names.push_back(b.name);
    return names;
}

std::string BindingRegistry::Problem(const PersistentCall& call) const {
    if (!call.target) return "no target script";
    if (call.method.empty()) return "no method named";
    if (const Binding* b = Find(*call.target, call.method)) {
        if (b->argument == BindingArgument::Object && !call.objectArgument)
            return "'" + call.method + "' takes a script: give it as \"object\"";
        return {};
    }
    std::string message = "'" + call.method + "' is no bindable operation of its target";
    const std::vector<std::string> names = NamesFor(*call.target);
    if (names.empty()) {
        message += ", which has none";
    } else {
        message += " (bindable:";
        for (const std::string& n : names) message += " " + n;
        message += ")";
    }
    return message;
}

bool BindingRegistry::Invoke(const PersistentCall& call) const {
    if (!call.target) return false;
    const Binding* b = Find(*call.target, call.method);
    if (!b) return false;
    b->invoke(*call.target, call);
    return true;
}

}  // namespace eng
