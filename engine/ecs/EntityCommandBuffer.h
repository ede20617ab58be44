#pragma once
#include <atomic>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "engine/ecs/EntityManager.h"

namespace eng {

// Records structural changes and writes to other entities, to be played back on the main thread.
// Playback runs in ascending sort key and, within one key, in recording order. A parallel job
// records every command for an entity under that entity's SortKey, through a writer made for that
// job (AsParallelWriter): writers from different jobs keep their jobs' order within one key.
// Instantiate returns a deferred entity that later commands of the same buffer may target or store.
class EntityCommandBuffer {
public:
    EntityCommandBuffer();
    ~EntityCommandBuffer();
    EntityCommandBuffer(const EntityCommandBuffer&) = delete;
    EntityCommandBuffer& operator=(const EntityCommandBuffer&) = delete;

private:
    struct Stream;  // one thread's commands

public:
    class ParallelWriter {
    public:
        Entity Instantiate(int sortKey, Entity prefab);
        void DestroyEntity(int sortKey, Entity e);
        template <class T>
        void AddComponent(int sortKey, Entity e, const T& value = T{}) {
            Record(sortKey, Op::Add, e, ComponentType<T>::Index(), Bytes(value));
        }
        template <class T>
        void SetComponent(int sortKey, Entity e, const T& value) {
            Record(sortKey, Op::Set, e, ComponentType<T>::Index(), Bytes(value));
        }
        template <class T>
        void RemoveComponent(int sortKey, Entity e) {
            Record(sortKey, Op::Remove, e, ComponentType<T>::Index(), {});
        }
        // Adds the buffer (or empties an existing one) and fills it with the given elements.
        template <class T>
        void AddBuffer(int sortKey, Entity e, std::span<const T> elements = {}) {
            Record(sortKey, Op::SetBuffer, e, ComponentType<T>::Index(),
                   {reinterpret_cast<const std::byte*>(elements.data()), elements.size_bytes()});
        }
        template <class T>
        void AppendToBuffer(int sortKey, Entity e, const T& element) {
            Record(sortKey, Op::Append, e, ComponentType<T>::Index(), Bytes(element));
        }

        enum class Op : uint8_t { Instantiate, Destroy, Add, Set, Remove, SetBuffer, Append };

    private:
        friend class EntityCommandBuffer;
        template <class T>
        static std::span<const std::byte> Bytes(const T& value) {
            if constexpr (std::is_empty_v<T>) return {};
            else return {reinterpret_cast<const std::byte*>(&value), sizeof(T)};
        }
        void Record(int sortKey, Op op, Entity e, TypeIndex type, std::span<const std::byte> payload);
        static void RecordTo(Stream& stream, int sortKey, uint32_t phase, Op op, Entity e, TypeIndex type,
                             std::span<const std::byte> payload);

        EntityCommandBuffer* buffer_ = nullptr;
        uint32_t phase_ = 0;
    };

    ParallelWriter AsParallelWriter();

    // Main-thread recording, in call order (sort key 0).
    Entity Instantiate(Entity prefab) { return main_.Instantiate(0, prefab); }
    void DestroyEntity(Entity e) { main_.DestroyEntity(0, e); }
    template <class T>
    void AddComponent(Entity e, const T& value = T{}) { main_.AddComponent<T>(0, e, value); }
    template <class T>
    void SetComponent(Entity e, const T& value) { main_.SetComponent<T>(0, e, value); }
    template <class T>
    void RemoveComponent(Entity e) { main_.RemoveComponent<T>(0, e); }
    template <class T>
    void AddBuffer(Entity e, std::span<const T> elements = {}) { main_.AddBuffer<T>(0, e, elements); }
    template <class T>
    void AppendToBuffer(Entity e, const T& element) { main_.AppendToBuffer<T>(0, e, element); }

    // Room each thread's stream keeps from its first use on, in commands and payload bytes, so a
    // job's recording grows no stream mid-frame. Streams already used get it now, and `threads`
    // streams are made with it now for threads yet to record: their first record takes one.
    static void ReserveStreams(size_t commands, size_t payloadBytes, int threads);

    bool IsEmpty() const;
    // Applies every command to the manager and empties the buffer.
    void Playback(EntityManager& manager);

private:
    Stream& LocalStream();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    ParallelWriter main_;
    std::atomic<uint32_t> nextPhase_{1};
    // Deferred entities are numbered per stream ({-(n + 1), stream number}), so threads
    // instantiating at once share no counter; a stream takes its number on its first instantiate.
    std::atomic<int32_t> nextStreamNumber_{0};
};

}  // namespace eng
