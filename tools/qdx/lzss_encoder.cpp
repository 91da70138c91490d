// LZSS encoder: greedy longest match over hash chains of three-byte prefixes.
#include "tools/qdx/lzss_encoder.h"

#include <algorithm>

namespace qdx {

namespace {

constexpr uint32_t kRing = 4096;
constexpr uint32_t kMaxMatch = 18;
constexpr uint32_t kMinMatch = 3;
constexpr uint32_t kRingStart = kRing - kMaxMatch;  // where the first byte goes
constexpr uint32_t kHashBits = 15;

uint32_t Hash(const uint8_t* p) {
  return ((uint32_t(p[0]) << 10) ^ (uint32_t(p[1]) << 5) ^ p[2]) & ((1u << kHashBits) - 1);
}

// Ring position of output byte i.
uint32_t RingPos(size_t i) { return uint32_t((kRingStart + i) % kRing); }

class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
  void Literal(uint8_t c) {
    Flag(true);
    out_.push_back(c);
  }
  void Match(uint32_t pos, uint32_t len) {
    Flag(false);
    out_.push_back(uint8_t(pos & 0xFF));
    out_.push_back(uint8_t(((pos >> 4) & 0xF0) | (len - kMinMatch)));
  }

 private:
  void Flag(bool literal) {
    if (bit_ == 8) {
      flag_at_ = out_.size();
      out_.push_back(0);
      bit_ = 0;
    }
    if (literal) out_[flag_at_] = uint8_t(out_[flag_at_] | (1u << bit_));
    ++bit_;
  }
  std::vector<uint8_t>& out_;
  size_t flag_at_ = 0;
  int bit_ = 8;
};

}  // namespace

std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size, const LzssOptions& options) {
  std::vector<uint8_t> out;
  Writer writer(out);
  std::vector<int64_t> head(size_t(1) << kHashBits, -1);
  std::vector<int64_t> prev(size, -1);
  size_t inserted = 0;
  auto insert_up_to = [&](size_t end) {
    for (; inserted < end; ++inserted) {
      if (inserted + kMinMatch > size) continue;
      const uint32_t h = Hash(data + inserted);
      prev[inserted] = head[h];
      head[h] = int64_t(inserted);
    }
  };

  size_t i = 0;
  while (i < size) {
    const uint32_t limit = uint32_t(std::min<size_t>(kMaxMatch, size - i));
    uint32_t best_len = 0;
    uint32_t best_pos = 0;
    if (limit >= kMinMatch && options.chain_limit > 0) {
      insert_up_to(i);
      // Earlier output at a distance of 1 to 4096: the ring still holds it, and a match that
      // runs into its own output reads the bytes it has just written.
      int tries = options.chain_limit;
      for (int64_t j = head[Hash(data + i)]; j >= 0 && tries-- > 0; j = prev[size_t(j)]) {
        if (i - size_t(j) > kRing) break;
        uint32_t len = 0;
        while (len < limit && data[size_t(j) + len] == data[i + len]) ++len;
        if (len > best_len) {
          best_len = len;
          best_pos = RingPos(size_t(j));
          if (len == limit) break;
        }
      }
      // Ring bytes never written are zero: the 18 bytes from 18 past the write position are
      // untouched while fewer than 4096 - 36 bytes are out, and this match writes none of them.
      if (options.use_initial_zeros && best_len < limit && i + 2 * kMaxMatch <= kRing) {
        uint32_t len = 0;
        while (len < limit && data[i + len] == 0) ++len;
        if (len > best_len) {
          best_len = len;
          best_pos = RingPos(i + kMaxMatch);
        }
      }
    }
    if (best_len >= kMinMatch) {
      writer.Match(best_pos, best_len);
      i += best_len;
    } else {
      writer.Literal(data[i]);
      ++i;
    }
  }
  return out;
}

std::vector<uint8_t> LzssEncode(const std::vector<uint8_t>& data, const LzssOptions& options) {
  return LzssEncode(data.data(), data.size(), options);
}

}  // namespace qdx
