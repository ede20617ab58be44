#include "engine/ecs/EntityCommandBuffer.h"

#if BATTLE_JOBS_STD_THREAD
#include "engine/ecs/ThreadPool.h"
#else
#include <tbb/enumerable_thread_specific.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <tuple>

namespace eng {

using Op = EntityCommandBuffer::ParallelWriter::Op;

struct Command {
    int32_t sortKey;
    uint32_t phase;
    uint32_t sequence;
    Op op;
    TypeIndex type;
    Entity target;
    uint32_t payloadOffset;
    uint32_t payloadSize;
};

struct EntityCommandBuffer::Stream {
    std::vector<Command> commands;
    std::vector<std::byte> payload;
    int32_t number = -1;  // for its deferred entities; taken on the first instantiate
    int32_t deferredCount = 0;

    void Clear() {
        commands.clear();
        payload.clear();
        number = -1;
        deferredCount = 0;
    }
};

namespace {
// The room every stream keeps (ReserveStreams). Streams never shrink below what they grew to.
// A thread's first record into a buffer takes one of the spare streams made with that room by
// ReserveStreams, so even that record allocates nothing inside a frame.
struct StreamRoom {
    std::atomic<size_t> commands{0};
    std::atomic<size_t> payload{0};
    std::atomic<size_t> threads{0};
    std::mutex mutex;
    std::vector<std::pair<std::vector<Command>, std::vector<std::byte>>> spares;

    static StreamRoom& Shared() {
        static StreamRoom* room = [] {
            auto* r = new StreamRoom();
            std::atexit([] {
                StreamRoom& shared = Shared();
                std::lock_guard<std::mutex> lock(shared.mutex);
                shared.spares.clear();
            });
            return r;
        }();
        return *room;
    }
    bool Short(const std::vector<Command>& c, const std::vector<std::byte>& p) const {
        return c.capacity() < commands.load(std::memory_order_relaxed) ||
               p.capacity() < payload.load(std::memory_order_relaxed);
    }
    void Fit(std::vector<Command>& c, std::vector<std::byte>& p) const {
        c.reserve(commands.load(std::memory_order_relaxed));
        p.reserve(payload.load(std::memory_order_relaxed));
    }
};
}  // namespace

struct EntityCommandBuffer::Impl {
#if BATTLE_JOBS_STD_THREAD
    // One stream per pool slot; a slot is only ever written by its own thread.
    std::vector<Stream> streams = std::vector<Stream>(size_t(ThreadPool::MaxWorkers));
    Stream& local() { return streams[size_t(ThreadPool::CurrentWorkerIndex())]; }
#else
    tbb::enumerable_thread_specific<Stream> streams;
    Stream& local() { return streams.local(); }
#endif
    // Playback's lists, kept with the streams.
    // One entry per command, compared in place rather than through pointers into the streams:
    // the sort key (its sign flipped, so it orders as unsigned) above the phase, then the
    // sequence above the stream's number (a command's sequence is its place in its stream).
    struct Ref {
        uint64_t keyAndPhase;
        uint64_t sequenceAndStream;
        bool operator<(const Ref& o) const {
            return keyAndPhase != o.keyAndPhase ? keyAndPhase < o.keyAndPhase : sequenceAndStream < o.sequenceAndStream;
        }
    };
    std::vector<Ref> order;
    std::vector<Stream*> streamList;
    std::vector<Entity> deferred;
    std::vector<size_t> deferredBase;  // by stream number: where its deferred entities start
    std::vector<EntityManager::ComponentChange> changes;
    std::vector<Entity> destroys;
    std::vector<std::byte> scratch;

    // Buffers are made and dropped every frame by the systems: their storage goes back to a pool
    // with the capacity it grew to, so a steady battle records and plays back without allocating.
    struct Pool {
        static constexpr size_t Limit = 64;
        std::mutex mutex;
        std::vector<std::unique_ptr<Impl>> free;
    };
    static Pool& SharedPool() {
        // Never destroyed, so a buffer dropped late in shutdown still finds it; emptied at exit, so
        // leak checkers see the pooled storage go.
        static Pool* pool = [] {
            auto* p = new Pool();
            std::atexit([] {
                Pool& shared = SharedPool();
                std::lock_guard<std::mutex> lock(shared.mutex);
                shared.free.clear();
            });
            return p;
        }();
        return *pool;
    }
};

EntityCommandBuffer::EntityCommandBuffer() {
    {
        Impl::Pool& pool = Impl::SharedPool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (!pool.free.empty()) {
            impl_ = std::move(pool.free.back());
            pool.free.pop_back();
        }
    }
    if (!impl_) impl_ = std::make_unique<Impl>();
    main_.buffer_ = this;
    main_.phase_ = 0;
}

EntityCommandBuffer::~EntityCommandBuffer() {
    for (Stream& s : impl_->streams) s.Clear();
    Impl::Pool& pool = Impl::SharedPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.free.size() < Impl::Pool::Limit) pool.free.push_back(std::move(impl_));
}

EntityCommandBuffer::Stream& EntityCommandBuffer::LocalStream() {
    Stream& stream = impl_->local();
    StreamRoom& room = StreamRoom::Shared();
    if (room.Short(stream.commands, stream.payload)) [[unlikely]] {
        // This thread's first record into this buffer: a spare stream has the room already.
        std::lock_guard<std::mutex> lock(room.mutex);
        if (stream.commands.empty() && !room.spares.empty()) {
            stream.commands.swap(room.spares.back().first);
            stream.payload.swap(room.spares.back().second);
            room.spares.pop_back();
        }
        if (room.Short(stream.commands, stream.payload)) room.Fit(stream.commands, stream.payload);
    }
    return stream;
}

void EntityCommandBuffer::ReserveStreams(size_t commands, size_t payloadBytes, int threads) {
    StreamRoom& room = StreamRoom::Shared();
    room.commands.store(commands, std::memory_order_relaxed);
    room.payload.store(payloadBytes, std::memory_order_relaxed);
    room.threads.store(size_t(std::max(threads, 0)), std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(room.mutex);
        room.spares.resize(size_t(std::max(threads, 0)));
        for (auto& [spareCommands, sparePayload] : room.spares) room.Fit(spareCommands, sparePayload);
    }
    Impl::Pool& pool = Impl::SharedPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    for (const std::unique_ptr<Impl>& impl : pool.free)
        for (Stream& s : impl->streams)
            if (s.commands.capacity() > 0 && room.Short(s.commands, s.payload)) room.Fit(s.commands, s.payload);
}

EntityCommandBuffer::ParallelWriter EntityCommandBuffer::AsParallelWriter() {
    ParallelWriter writer;
    writer.buffer_ = this;
    writer.phase_ = nextPhase_.fetch_add(1);
    return writer;
}

bool EntityCommandBuffer::IsEmpty() const {
    for (const Stream& s : impl_->streams)
        if (!s.commands.empty()) return false;
    return true;
}

void EntityCommandBuffer::ParallelWriter::RecordTo(Stream& stream, int sortKey, uint32_t phase, Op op, Entity e,
                                                   TypeIndex type, std::span<const std::byte> payload) {
    Command cmd{sortKey, phase, uint32_t(stream.commands.size()), op, type, e,
                uint32_t(stream.payload.size()), uint32_t(payload.size())};
    stream.payload.insert(stream.payload.end(), payload.begin(), payload.end());
    stream.commands.push_back(cmd);
}

void EntityCommandBuffer::ParallelWriter::Record(int sortKey, Op op, Entity e, TypeIndex type,
                                                 std::span<const std::byte> payload) {
    RecordTo(buffer_->LocalStream(), sortKey, phase_, op, e, type, payload);
}

Entity EntityCommandBuffer::ParallelWriter::Instantiate(int sortKey, Entity prefab) {
    Stream& stream = buffer_->LocalStream();
    if (stream.number < 0) stream.number = buffer_->nextStreamNumber_.fetch_add(1);
    Entity deferred{-(++stream.deferredCount), stream.number};
    // The prefab rides in the payload; the target names the deferred entity to bind.
    RecordTo(stream, sortKey, phase_, Op::Instantiate, deferred, 0,
             {reinterpret_cast<const std::byte*>(&prefab), sizeof(Entity)});
    return deferred;
}

void EntityCommandBuffer::ParallelWriter::DestroyEntity(int sortKey, Entity e) {
    Record(sortKey, Op::Destroy, e, 0, {});
}

void EntityCommandBuffer::Playback(EntityManager& manager) {
    using Ref = Impl::Ref;
    std::vector<Stream*>& streams = impl_->streamList;
    streams.clear();
    // Room for a stream per worker, and for every stream this buffer has: a buffer from the pool
    // may meet more recording threads than it did before.
    const StreamRoom& room = StreamRoom::Shared();
    const size_t streamRoom = std::max(size_t(impl_->streams.size()), 2 * room.threads.load(std::memory_order_relaxed) + 2);
    if (streams.capacity() < streamRoom) streams.reserve(streamRoom);
    for (Stream& s : impl_->streams)
        if (!s.commands.empty()) streams.push_back(&s);
    std::vector<Ref>& order = impl_->order;
    order.clear();
    // Room for every thread's reserved stream at once, so the busiest frame sorts in place.
    const size_t reserved = room.commands.load(std::memory_order_relaxed) * room.threads.load(std::memory_order_relaxed);
    if (order.capacity() < reserved) order.reserve(reserved);
    for (size_t k = 0; k < streams.size(); ++k)
        for (const Command& c : streams[k]->commands)
            order.push_back({uint64_t(uint32_t(c.sortKey) ^ 0x80000000u) << 32 | c.phase, uint64_t(c.sequence) << 32 | k});
    // Commands recorded on one thread with one writer are often in order already.
    if (!std::is_sorted(order.begin(), order.end())) std::sort(order.begin(), order.end());

    // Each stream's deferred entities get their places in one list, streams in number order.
    std::vector<size_t>& base = impl_->deferredBase;
    if (base.capacity() < room.threads + 1) base.reserve(room.threads + 1);
    base.assign(size_t(nextStreamNumber_.load()) + 1, 0);
    for (const Stream* s : streams)
        if (s->number >= 0) base[size_t(s->number) + 1] = size_t(s->deferredCount);
    for (size_t k = 1; k < base.size(); ++k) base[k] += base[k - 1];
    std::vector<Entity>& deferred = impl_->deferred;
    if (deferred.capacity() < reserved / 2) deferred.reserve(reserved / 2);  // an instantiate and its place at least
    deferred.assign(base.back(), Entity::Null());
    auto deferredSlot = [&](Entity e) -> Entity* {
        const size_t stream = size_t(uint32_t(e.Version)), n = size_t(-int64_t(e.Index) - 1);
        if (stream + 1 >= base.size() || base[stream] + n >= base[stream + 1]) return nullptr;
        return &deferred[base[stream] + n];
    };
    auto resolve = [&](Entity e) {
        if (e.Index < 0) {
            const Entity* slot = deferredSlot(e);
            return slot ? *slot : Entity::Null();
        }
        return e;
    };
    std::vector<std::byte>& scratch = impl_->scratch;
    auto payload = [&](const Stream& stream, const Command& c, const TypeInfo& info) -> const std::byte* {
        const std::byte* bytes = stream.payload.data() + c.payloadOffset;
        if (info.entityOffsets.empty()) return bytes;
        // Values that store deferred entities get the real ones.
        scratch.assign(bytes, bytes + c.payloadSize);
        uint32_t stride = info.isBuffer ? info.elementSize : info.size;
        if (stride > 0) {
            for (size_t base = 0; base + stride <= scratch.size(); base += stride)
                for (uint32_t off : info.entityOffsets) {
                    Entity ref;
                    std::memcpy(&ref, scratch.data() + base + off, sizeof(Entity));
                    ref = resolve(ref);
                    std::memcpy(scratch.data() + base + off, &ref, sizeof(Entity));
                }
        }
        return scratch.data();
    };

    // A run of destroys in a row goes to the manager as one list (the same result as one by one).
    std::vector<Entity>& destroys = impl_->destroys;
    destroys.clear();
    auto flushDestroys = [&] {
        if (destroys.empty()) return;
        manager.DestroyEntity(destroys);
        destroys.clear();
    };
    auto streamOf = [&](size_t i) -> const Stream& { return *streams[order[i].sequenceAndStream & 0xffffffffu]; };
    auto commandOf = [&](size_t i) -> const Command& { return streamOf(i).commands[order[i].sequenceAndStream >> 32]; };
    // Where a run of adds and removes on one entity, starting at i, ends: no buffers, each type
    // once (so the changes need no order among themselves beyond dropping companions).
    std::vector<EntityManager::ComponentChange>& changes = impl_->changes;
    auto changeRunEnd = [&](size_t i, Entity target) {
        changes.clear();
        size_t end = i;
        for (; end < order.size(); ++end) {
            const Command& c = commandOf(end);
            if (c.op != Op::Add && c.op != Op::Remove) break;
            if (TypeRegistry::Get(c.type).isBuffer || resolve(c.target) != target) break;
            if (std::any_of(changes.begin(), changes.end(), [&](const auto& ch) { return ch.type == c.type; })) break;
            changes.push_back({c.type, c.op == Op::Add});
        }
        return end;
    };
    for (size_t i = 0; i < order.size(); ++i) {
        const Stream& stream = streamOf(i);
        const Command& c = commandOf(i);
        if (c.op == Op::Destroy) {
            destroys.push_back(resolve(c.target));
            continue;
        }
        flushDestroys();
        if (c.op == Op::Instantiate) {
            Entity prefab;
            std::memcpy(&prefab, stream.payload.data() + c.payloadOffset, sizeof(Entity));
            *deferredSlot(c.target) = manager.Instantiate(resolve(prefab));
            continue;
        }
        Entity target = resolve(c.target);
        if (!manager.Exists(target)) continue;
        // A unit dying loses its collider, weapon and turning at once: one move, not one each.
        if (c.op == Op::Add || c.op == Op::Remove) {
            const size_t end = changeRunEnd(i, target);
            if (end > i + 1) {
                manager.ChangeComponents(target, changes);
                for (size_t k = i; k < end; ++k) {
                    const Command& added = commandOf(k);
                    const TypeInfo& info = TypeRegistry::Get(added.type);
                    if (added.op == Op::Add && !info.isTag && added.payloadSize == info.size)
                        std::memcpy(manager.RawPtr(target, added.type), payload(streamOf(k), added, info), info.size);
                }
                i = end - 1;
                continue;
            }
        }
        const TypeInfo& info = TypeRegistry::Get(c.type);
        switch (c.op) {
            case Op::Destroy:  // gathered above
            case Op::Add:
                manager.AddComponent(target, c.type);
                if (!info.isTag && c.payloadSize == info.size)
                    std::memcpy(manager.RawPtr(target, c.type), payload(stream, c, info), info.size);
                break;
            case Op::Set:
                // Setting needs the component to be there already (as on the template).
                if (void* dst = manager.RawPtr(target, c.type); dst && !info.isTag)
                    std::memcpy(dst, payload(stream, c, info), info.size);
                break;
            case Op::Remove:
                manager.RemoveComponent(target, c.type);
                break;
            case Op::SetBuffer:
            case Op::Append: {
                if (c.op == Op::SetBuffer || !manager.HasComponent(target, c.type)) manager.AddComponent(target, c.type);
                auto* header = static_cast<BufferHeader*>(manager.RawPtr(target, c.type));
                if (c.op == Op::SetBuffer) header->length = 0;
                int32_t count = int32_t(c.payloadSize / info.elementSize);
                if (header->length + count > header->capacity)
                    detail::GrowBuffer(*header, header->length + count, info.elementSize);
                if (count > 0)
                    std::memcpy(header->data + size_t(header->length) * info.elementSize, payload(stream, c, info),
                                c.payloadSize);
                header->length += count;
                break;
            }
            case Op::Instantiate:
                break;
        }
    }
    flushDestroys();
    for (Stream& s : impl_->streams) s.Clear();
    nextStreamNumber_.store(0);
}

}  // namespace eng
