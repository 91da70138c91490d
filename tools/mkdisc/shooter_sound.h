// The shooter's sound files: the 26 music streams of TELVO\SOUND\BGM1 and BGM2 and the sound-
// effect bank TQ_SE.HD, TQ_SE.BD and TQ_SE.SQ.
//
// Each stream is a short generated tune (a phrase of a few seconds, its notes fading out before
// the phrase ends, so phrases join without a click), stereo: the melody on the left, the bass on
// the right. A looping track holds the phrase again and again up to its loop point, which falls
// on a phrase start (silence fills the front), then the phrase once more, the part the game
// loops. A track that does not loop is the phrase once.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/disc_tree.h"

namespace mkdisc {

constexpr uint32_t kStreamBlock = 16;
constexpr uint32_t kStreamRate = 48000;
constexpr int kSoundEffects = 37;
constexpr int kTunes = 26;

// The phrase of track n (0-25) as ADPCM blocks, left and right; a whole number of blocks.
struct Phrase {
  std::vector<uint8_t> left, right;
};
Phrase TunePhrase(int track);
// The phrases of `count` tracks from `first` on, encoded side by side (each is a pure function
// of its track number); the shooter's are 0-25, other programs take numbers after them.
std::vector<Phrase> TunePhrases(int first = 0, int count = kTunes);

// The .VB file of track n by its row of the music table, from its phrase.
std::vector<uint8_t> MusicStream(int track, const Phrase& phrase);

void AddShooterSound(DiscTree* tree);

}  // namespace mkdisc
