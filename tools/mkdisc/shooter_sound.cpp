#include "tools/mkdisc/shooter_sound.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <numbers>

#include "shooter/data/music_tables.h"
#include "tools/sound/sound_files.h"

namespace mkdisc {

namespace {

constexpr int kSamplesPerBlock = 28;
constexpr int kPhraseNotes = 16;
constexpr double kSeSeconds = 0.25;

// A pentatonic scale in semitones above the track's key.
constexpr int kScale[5] = {0, 2, 4, 7, 9};

double NoteHz(int semitones) { return 440.0 * std::pow(2.0, semitones / 12.0); }

// A small deterministic generator for the melodies (never the game's).
uint32_t Next(uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return (state >> 16) & 0x7fff;
}

// One note: a sine with its octave, a fast attack and an exponential fade that has died away
// by the note's end.
void AddNote(std::vector<double>& pcm, size_t at, size_t length, double hz, double level) {
  for (size_t i = 0; i < length && at + i < pcm.size(); ++i) {
    const double t = double(i) / kStreamRate;
    const double attack = std::min(1.0, double(i) / 240.0);
    const double fade = std::exp(-6.0 * double(i) / double(length)) * (1.0 - double(i) / double(length));
    const double w = 2 * std::numbers::pi * hz * t;
    pcm[at + i] += level * attack * fade * (std::sin(w) + 0.3 * std::sin(2 * w));
  }
}

std::vector<int16_t> ToPcm(const std::vector<double>& v) {
  std::vector<int16_t> out(v.size());
  for (size_t i = 0; i < v.size(); ++i) out[i] = int16_t(std::clamp(v[i], -30000.0, 30000.0));
  return out;
}

}  // namespace

Phrase TunePhrase(int track) {
  uint32_t state = 0x5eed0000u + uint32_t(track) * 7919u;
  const int key = -9 + int(Next(state) % 12);        // A3 .. G#4
  const int tempo = 130 + int(Next(state) % 60);     // beats a minute
  const size_t beat = size_t(kStreamRate * 60 / tempo / 2);  // eighth notes
  const size_t samples = (beat * kPhraseNotes + kSamplesPerBlock - 1) / kSamplesPerBlock * kSamplesPerBlock;
  std::vector<double> left(samples, 0), right(samples, 0);
  int degree = int(Next(state) % 5);
  for (int n = 0; n < kPhraseNotes; ++n) {
    degree = std::clamp(degree + int(Next(state) % 5) - 2, 0, 9);
    const int semis = key + 12 * (degree / 5) + kScale[degree % 5];
    if (Next(state) % 6 != 0) AddNote(left, size_t(n) * beat, beat, NoteHz(semis), 9000);
    if (n % 4 == 0) AddNote(right, size_t(n) * beat, 4 * beat, NoteHz(key - 24 + kScale[(n / 4) % 2 * 3]), 8000);
  }
  const std::vector<int16_t> l = ToPcm(left), r = ToPcm(right);
  return {soundfiles::EncodeStreamChannel(l.data(), l.size()),
          soundfiles::EncodeStreamChannel(r.data(), r.size())};
}

std::vector<Phrase> TunePhrases(int first, int count) {
  std::vector<std::future<Phrase>> work;
  for (int t = first; t < first + count; ++t)
    work.push_back(std::async(std::launch::async, TunePhrase, t));
  std::vector<Phrase> out;
  for (auto& w : work) out.push_back(w.get());
  return out;
}

std::vector<uint8_t> MusicStream(int track, const Phrase& phrase) {
  const BgmTrackFile& row = BgmTrackFiles[track];
  std::vector<uint8_t> left, right;
  if (row.loop != 0) {
    // Silence, then whole phrases up to the loop point; then the looped phrase.
    const size_t size = phrase.left.size();
    const size_t lead = row.loopOffset % size;
    left.assign(lead, 0);
    right.assign(lead, 0);
    // A silent ADPCM block is all zeros (filter 0, shift 0, flags 0).
    while (left.size() < row.loopOffset + size) {
      left.insert(left.end(), phrase.left.begin(), phrase.left.end());
      right.insert(right.end(), phrase.right.begin(), phrase.right.end());
    }
  } else {
    left = phrase.left;
    right = phrase.right;
  }
  return soundfiles::MakeVbStream(left, right);
}

void AddShooterSound(DiscTree* tree) {
  static_assert(kBgmTracks == kTunes);
  const std::vector<Phrase> phrases = TunePhrases();
  for (int t = 0; t < kBgmTracks; ++t)
    tree->Add(DiscPathOf(BgmTrackFiles[t].path), MusicStream(t, phrases[size_t(t)]));
  // Effects: short tones a third apart, from low to high by number.
  std::vector<double> tones;
  for (int n = 0; n < kSoundEffects; ++n) tones.push_back(NoteHz(-21 + 4 * (n % 12) + n / 12));
  const soundfiles::SeBankFiles bank =
      soundfiles::MakeSeBank(tones, uint32_t(kSeSeconds * kStreamRate));
  tree->Add("TELVO\\SOUND\\SE\\TQ_SE.HD", bank.header);
  tree->Add("TELVO\\SOUND\\SE\\TQ_SE.BD", bank.body);
  tree->Add("TELVO\\SOUND\\SE\\TQ_SE.SQ", bank.sequence);
}

}  // namespace mkdisc
