/* The few internals of glibc's libm that its single-precision sources use, to build them on their
   own for the page (scripts/web.sh). */
#ifndef HOLDFAST_GLIBC_MATH_PRIVATE_H
#define HOLDFAST_GLIBC_MATH_PRIVATE_H
#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <string.h>
#define attribute_hidden
#ifndef __glibc_likely
#define __glibc_likely(c) __builtin_expect((c), 1)
#define __glibc_unlikely(c) __builtin_expect((c), 0)
#endif
#define __set_errno(e) (errno = (e))
#define strong_alias(a, b)
#define versioned_symbol(lib, local, symbol, version)
#define libm_alias_float_other(from, to)
#define GET_FLOAT_WORD(i, d) do { float f_ = (d); uint32_t w_; memcpy(&w_, &f_, 4); (i) = w_; } while (0)
#define SET_FLOAT_WORD(d, i) do { uint32_t w_ = (i); float f_; memcpy(&f_, &w_, 4); (d) = f_; } while (0)
static inline int holdfast_glibc_issignalingf(float x) {
    uint32_t i;
    memcpy(&i, &x, 4);
    return 2 * (i ^ 0x00400000) > 2 * 0x7fc00000u;
}
#define issignaling(x) holdfast_glibc_issignalingf(x)
float __atanf(float);
float __kernel_tanf(float, float, int);
#endif
