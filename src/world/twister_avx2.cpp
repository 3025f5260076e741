// The seedings of eight pairs and the renewals built for AVX2, whose lanes multiply 32-bit
// words in one instruction and hold eight of them: this file alone is compiled with -mavx2, and
// it is called only where the processor has AVX2 (asked once).
#include "world/twister_renewal.h"
#include "world/twister_seeding.h"

void SeedPairLanesAvx2(uint32_t* words, uint32_t a, uint32_t b) { SeedPairLanes(words, a, b); }

void CopySeedingAvx2(uint32_t* state, const uint32_t* words, std::size_t lane) { CopySeeding(state, words, lane); }

void RenewTwisterAvx2(Twister& t) { RenewWords(t); }
