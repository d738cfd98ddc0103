#pragma once
// The few vector operations the network's kernels are written in, once for each instruction set
// the compiler targets (AVX-512, AVX2, SSE2) and once as plain integers, which every build keeps
// so that a test can hold the vector code against it. Every width gives the same integers: the
// sums of int16 wrap alike, and the output's int32 sums cannot overflow within the loader's bounds.
#include <algorithm>
#include <cstdint>

#if defined(__AVX512BW__) || defined(__AVX2__) || defined(__SSE2__)
#include <immintrin.h>
#endif

#include "eval/nnue_network.h"

namespace varnik::nnue_lanes {

// One int16 at a time.
struct plain {
  static constexpr int width = 1;
  using units = std::int16_t;
  using sums = std::int32_t;
  static units load(const std::int16_t* p) { return *p; }
  static void store(std::int16_t* p, units v) { *p = v; }
  static units add(units a, units b) { return static_cast<std::int16_t>(a + b); }
  static units sub(units a, units b) { return static_cast<std::int16_t>(a - b); }
  static sums zero() { return 0; }
  // sum + crelu(a) * w over the lanes.
  static sums add_crelu_products(sums sum, units a, units w) {
    return sum + std::clamp<std::int32_t>(a, 0, nnue_qa) * w;
  }
  static std::int32_t total(sums s) { return s; }
};

#if defined(__AVX512BW__)
struct vector {
  static constexpr int width = 32;
  using units = __m512i;
  using sums = __m512i;
  static units load(const std::int16_t* p) { return _mm512_load_si512(p); }
  static void store(std::int16_t* p, units v) { _mm512_store_si512(p, v); }
  static units add(units a, units b) { return _mm512_add_epi16(a, b); }
  static units sub(units a, units b) { return _mm512_sub_epi16(a, b); }
  static sums zero() { return _mm512_setzero_si512(); }
  static sums add_crelu_products(sums sum, units a, units w) {
    const units clamped = _mm512_min_epi16(_mm512_max_epi16(a, _mm512_setzero_si512()), _mm512_set1_epi16(nnue_qa));
    return _mm512_add_epi32(sum, _mm512_madd_epi16(clamped, w));
  }
  // Through memory: g++ 12 warns of unset values inside every AVX-512 extraction; once an
  // evaluation, so it costs nothing that counts.
  static std::int32_t total(sums s) {
    alignas(64) std::int32_t lanes[16];
    _mm512_store_si512(lanes, s);
    std::int32_t sum = 0;
    for (std::int32_t lane : lanes) sum += lane;
    return sum;
  }
};
#elif defined(__AVX2__)
struct vector {
  static constexpr int width = 16;
  using units = __m256i;
  using sums = __m256i;
  static units load(const std::int16_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }
  static void store(std::int16_t* p, units v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
  static units add(units a, units b) { return _mm256_add_epi16(a, b); }
  static units sub(units a, units b) { return _mm256_sub_epi16(a, b); }
  static sums zero() { return _mm256_setzero_si256(); }
  static sums add_crelu_products(sums sum, units a, units w) {
    const units clamped = _mm256_min_epi16(_mm256_max_epi16(a, _mm256_setzero_si256()), _mm256_set1_epi16(nnue_qa));
    return _mm256_add_epi32(sum, _mm256_madd_epi16(clamped, w));
  }
  static std::int32_t total(sums s) {
    __m128i x = _mm_add_epi32(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
    x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0x4e));
    x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0xb1));
    return _mm_cvtsi128_si32(x);
  }
};
#elif defined(__SSE2__)
struct vector {
  static constexpr int width = 8;
  using units = __m128i;
  using sums = __m128i;
  static units load(const std::int16_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
  static void store(std::int16_t* p, units v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
  static units add(units a, units b) { return _mm_add_epi16(a, b); }
  static units sub(units a, units b) { return _mm_sub_epi16(a, b); }
  static sums zero() { return _mm_setzero_si128(); }
  static sums add_crelu_products(sums sum, units a, units w) {
    const units clamped = _mm_min_epi16(_mm_max_epi16(a, _mm_setzero_si128()), _mm_set1_epi16(nnue_qa));
    return _mm_add_epi32(sum, _mm_madd_epi16(clamped, w));
  }
  static std::int32_t total(sums s) {
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4e));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xb1));
    return _mm_cvtsi128_si32(s);
  }
};
#else
// No vector unit the code knows (the ARM build): the plain integers.
using vector = plain;
#endif

// The hidden width is a multiple of 32, so every width divides it.
static_assert(nnue_hidden_step % vector::width == 0);

}  // namespace varnik::nnue_lanes
