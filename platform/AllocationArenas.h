// AllocationArenas: how many arenas the C library's allocator may keep, so that the threads of a
// count take the address space their blocks use and no more.
#pragma once

namespace arvelon::platform {

// glibc gives a thread that finds the arenas in use one of its own, up to eight for each
// processor, and maps each new one as a 64 MiB reservation at once (at times 128 MiB for a
// moment, to align it): all of it counts against RLIMIT_AS and in VmSize, used or not, and so
// do the further 64 MiB heaps an arena adds as it fills. A Fastest run starts one worker a
// processor, so on many processors the arenas alone exhaust an address-space limit that one
// worker's count fits in easily.
//
// Bounded to one, every thread allocates from the main arena, which grows its heap by the pages
// it takes (brk): the address space follows what the program holds. The threads of a count
// allocate a few blocks a segment, most of them served by the per-thread cache without the
// arena's lock: a Fastest count to 10^8 on 15 workers takes 0.57 s with one arena as with many
// (counting_bench, within its noise).
inline constexpr int kAllocationArenas = 1;

// Sets the bound, once, before the threads it governs allocate: the program's entry calls it
// first, and WorkerThread before its first thread, for the tests and benchmarks. Arenas made
// before it stay; a thread then shares one of them. Nothing where the C library is not glibc.
void BoundAllocationArenas();

}  // namespace arvelon::platform
