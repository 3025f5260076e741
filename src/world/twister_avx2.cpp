// The seedings of eight pairs built for AVX2, whose lanes multiply 32-bit words in one
// instruction: this file alone is compiled with -mavx2, and it is called only where the
// processor has AVX2 (SeedTwisterFromPairs asks once).
#include "world/twister_seeding.h"

void SeedPairLanesAvx2(uint32_t* words, uint32_t a, uint32_t b) { SeedPairLanes(words, a, b); }
