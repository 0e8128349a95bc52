// A kept navmesh file (<user folder>/NavMeshes/*.navmesh) as a later start loads it: "file\n<the file>",
// or "sealed\n<the file without its first line and closing hash>", which is given the right first line
// and hash so that changes get past the hash to the tile check and to Detour. A mesh that loads is then
// queried as agents query it. Detour is not instrumented: each of its allocations ends where an
// unreadable page starts, so that a read past a tile faults.
#include <DetourAlloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "FuzzWorld.h"
#include "engine/navigation/NavMesh.h"

namespace {

size_t PageSize() {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

struct Mapping {
    void* base;
    size_t size;
};

void* GuardedAlloc(size_t size, dtAllocHint) {
    const size_t page = PageSize(), used = (size + 3) & ~size_t(3);
    const size_t pages = (used + sizeof(Mapping) + page - 1) / page + 1;
    void* base = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    char* guard = static_cast<char*>(base) + (pages - 1) * page;
    mprotect(guard, page, PROT_NONE);
    char* out = guard - used;
    const Mapping m{base, pages * page};
    std::memcpy(out - sizeof m, &m, sizeof m);
    return out;
}

void GuardedFree(void* p) {
    if (!p) return;
    Mapping m;
    std::memcpy(&m, static_cast<char*>(p) - sizeof m, sizeof m);
    munmap(m.base, m.size);
}

/// What the body of a kept file holds after its key: the settings and the mesh's bounds.
struct Head {
    eng::NavMeshBuildSettings settings;
    eng::Vector3 lo, hi;
};
static_assert(sizeof(Head) == 12 * sizeof(float));

bool ReadHead(std::string_view body, Head& head) {
    uint64_t keySize = 0;
    if (body.size() < sizeof keySize) return false;
    std::memcpy(&keySize, body.data(), sizeof keySize);
    body.remove_prefix(sizeof keySize);
    if (keySize > body.size() || body.size() - keySize < sizeof head) return false;
    std::memcpy(&head, body.data() + keySize, sizeof head);
    return true;
}

bool operator==(const eng::NavMeshBuildSettings& a, const eng::NavMeshBuildSettings& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dtAllocSetCustom(GuardedAlloc, GuardedFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World::Get();
    auto [mode, rest] = fuzz::SplitHeader(fuzz::Text(data, size));
    std::string file;
    std::string_view body;
    if (mode == "file") {
        file = rest;
        body = std::string_view(file).substr(std::min(file.size(), file.find('\n') + 1));
    } else if (mode == "sealed") {
        file = eng::NavigationWorld::SealKeptForTest(rest);
        body = rest;
    } else {
        return -1;
    }
    // The game builds with these settings; a file only loads for the input it was built from.
    Head head;
    const bool known = ReadHead(body, head);
    if (known && !(head.settings == eng::NavMeshBuildSettings{})) return -1;
    eng::NavigationWorld& world = *eng::NavMesh::World();
    world.Clear();
    if (!world.LoadKeptForTest(file) || !known) return 0;

    const eng::Vector3 lo = head.lo, hi = head.hi, mid = (lo + hi) * 0.5f;
    const eng::Vector3 points[] = {
        mid, {lo.x, mid.y, lo.z}, {hi.x, mid.y, hi.z}, {lo.x, mid.y, hi.z}, {hi.x + 5, mid.y, mid.z}};
    eng::NavMeshHit hit;
    eng::NavMeshPath path;
    for (const eng::Vector3& p : points) {
        (void)world.SamplePosition(p, 2, hit);
        for (const eng::Vector3& q : points) (void)world.CalculatePath(hit.hit ? hit.position : p, q, path);
    }
    return 0;
}
