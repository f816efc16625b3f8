#pragma once

// Heap accounting for the benchmarks: a program that includes this header
// once counts every malloc of the process (Qt's containers, SQLite's pages,
// ours), so that a benchmark can report the peak heap of its pass beside its
// time. Single-threaded, as the benchmarks are.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace heap {

inline size_t aktuell = 0;
inline size_t spitze = 0;

inline void* Belegt(void* p)
{
    if (p) {
        aktuell += malloc_usable_size(p);
        if (aktuell > spitze)
            spitze = aktuell;
    }
    return p;
}

inline void Frei(void* p)
{
    if (p)
        aktuell -= malloc_usable_size(p);
}

// The heap in use now becomes the base of the next peak.
inline void SpitzeZuruecksetzen()
{
    spitze = aktuell;
}

// The most the heap grew above the base since SpitzeZuruecksetzen, in MB.
inline double SpitzeMB(size_t basis)
{
    return double(spitze - basis) / (1024.0 * 1024.0);
}

} // namespace heap

extern "C" {
void* malloc(size_t n) noexcept
{
    return heap::Belegt(__libc_malloc(n));
}
void* calloc(size_t n, size_t m) noexcept
{
    return heap::Belegt(__libc_calloc(n, m));
}
void* realloc(void* p, size_t n) noexcept
{
    heap::Frei(p);
    void* q = __libc_realloc(p, n);
    if (!q && p && n)
        heap::Belegt(p); // the old block stays
    return heap::Belegt(q);
}
void free(void* p) noexcept
{
    heap::Frei(p);
    __libc_free(p);
}
void* memalign(size_t a, size_t n) noexcept
{
    return heap::Belegt(__libc_memalign(a, n));
}
void* aligned_alloc(size_t a, size_t n) noexcept
{
    return heap::Belegt(__libc_memalign(a, n));
}
int posix_memalign(void** p, size_t a, size_t n) noexcept
{
    *p = heap::Belegt(__libc_memalign(a, n));
    return *p ? 0 : 12; // ENOMEM
}
}
