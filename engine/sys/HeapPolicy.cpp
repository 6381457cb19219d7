// How the C library's allocator treats large blocks, set once for the whole program.
//
// Pictures are several MiB to tens of MiB each, and while a song loads they come and go
// (decoded, converted, uploaded, let go) between blocks that stay (the driver's textures, the
// decoded tracks). glibc raises its threshold for mapping a block on its own to the size of the
// last mapped block freed, so after the first sheet most pictures land on the heap, and the holes
// they leave there stay resident: hundreds of MiB in a song. A fixed threshold keeps every large
// block mapped on its own, so freeing it gives the memory back at once.
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#if defined(__GLIBC__) && defined(M_MMAP_THRESHOLD)
namespace {

constexpr int LARGE_BLOCK_BYTES = 1 << 20;

[[maybe_unused]] const bool heapPolicySet = [] { return mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK_BYTES) == 1; }();

}  // namespace
#endif
