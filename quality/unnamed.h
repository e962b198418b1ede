#pragma once
// Names for sample types added without a name: "unnamed " and a number from
// the program's pseudo-random generator, a linear congruential generator
// seeded with 0 at start and never reseeded, so every run names its first
// unnamed types unnamed 0, unnamed 3137, unnamed 86104, unnamed 20258.

#include <QString>
#include <cstdint>

// Advances the seed (seed * 134775813 + 1, modulo 2^32) and returns a number
// from 0 to range - 1: (seed * range) div 2^32.
std::uint32_t NextRandom(std::uint32_t& seed, std::uint32_t range);

// "unnamed " followed by NextRandom(seed, 100000).
QString UnnamedTypeName(std::uint32_t& seed);
