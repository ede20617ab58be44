#include "Death/VFX/DeadVfxBaker.h"

#include "Death/VFX/DeadVFXBufferComponent.h"

void DeadVfxBaker::Bake(const DeadVfxAuthoring& a) {
    eng::Entity e = GetEntity(eng::TransformUsageFlags::Dynamic);
    // Resolve the templates first: building one may add entities and move this one's storage.
    std::vector<DeadVFXBufferComponent> effects;
    for (const eng::TemplateRef& particle : a.particles) {
        DeadVFXBufferComponent element;
        element.value = GetEntity(particle, eng::TransformUsageFlags::Dynamic);
        effects.push_back(element);
    }
    auto buffer = AddBuffer<DeadVFXBufferComponent>(e);
    for (const auto& element : effects) buffer.Add(element);
}
