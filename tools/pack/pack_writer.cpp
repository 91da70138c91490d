/*
 * Turns named byte blocks into one pack image plus the directory that locates them. BuildPack
 * makes two passes: the first checks names and assigns offsets, the second copies the data into a
 * buffer already filled with the gap byte. WritePackFile then stores the image and DirectorySource
 * prints the directory; both take the finished Pack and can be called in either order.
 */
#include "tools/pack/pack_writer.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace packtool {
namespace {

// The field starts zeroed, so a shorter name ends in zeros, but one of 32 characters or more has
// no terminator.
std::array<char, kNameSize> NameField(const std::string& name) {
  std::array<char, kNameSize> field{};
  std::memcpy(field.data(), name.data(), name.size() < kNameSize ? name.size() : kNameSize);
  return field;
}

// The mask works only for a power of two, which BuildPack checks first: 0x41 at 0x40 gives 0x80.
uint32_t AlignUp(uint32_t v, uint32_t align) { return (v + align - 1) & ~(align - 1); }

}  // namespace

bool BuildPack(const std::vector<Input>& inputs, const std::string& pack_name,
               const Options& options, Pack* out, std::string* error) {
  // Must come before the modulo below, which would divide by zero for an alignment of 0.
  if (options.align == 0 || (options.align & (options.align - 1)) != 0 || options.align < 4) {
    *error = "alignment must be a power of two of at least 4";
    return false;
  }
  if (options.first_offset % options.align != 0) {
    *error = "the first offset is not aligned";
    return false;
  }
  // Built locally and moved out at the end, so a refused input leaves `*out` as it was.
  Pack pack;
  uint32_t offset = options.first_offset;
  for (const Input& in : inputs) {
    if (in.name.empty() || in.name.size() > kNameSize) {
      *error = "entry name \"" + in.name + "\" must have 1 to 32 characters";
      return false;
    }
    pack.entries.push_back({offset, uint32_t(in.data.size())});
    pack.names.push_back(NameField(in.name));
    offset = AlignUp(offset + uint32_t(in.data.size()), options.align);
  }
  pack.names.push_back(NameField(pack_name + "_LS"));

  // The file ends with the last entry's last byte, without trailing padding; with no inputs it is
  // just the leading gap.
  uint32_t end = options.first_offset;
  if (!inputs.empty()) end = pack.entries.back().offset + pack.entries.back().size;
  pack.file.assign(end, options.fill);
  for (size_t i = 0; i < inputs.size(); ++i) {
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (inputs[i].data.empty()) continue;
    std::memcpy(pack.file.data() + pack.entries[i].offset, inputs[i].data.data(),
                inputs[i].data.size());
  }
  *out = std::move(pack);
  return true;
}

bool WritePackFile(const std::string& path, const Pack& pack, std::string* error) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    *error = "cannot create " + path;
    return false;
  }
  f.write(reinterpret_cast<const char*>(pack.file.data()), std::streamsize(pack.file.size()));
  if (!f) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

std::string DirectorySource(const Pack& pack, const std::string& symbol) {
  std::string s;
  char line[160];
  size_t n = pack.entries.size();
  std::snprintf(line, sizeof line, "PackEntry %sEntries[%zu] = {\n", symbol.c_str(), n);
  s += line;
  for (const DirectoryEntry& e : pack.entries) {
    std::snprintf(line, sizeof line, "    {0x%x, 0x%x},\n", e.offset, e.size);
    s += line;
  }
  s += "};\n";
  // One more than the entries, for the tail name.
  std::snprintf(line, sizeof line, "PackName %sNames[%zu] = {\n", symbol.c_str(), n + 1);
  s += line;
  for (const auto& name : pack.names) {
    // Bounded, because a full field has no zero to stop at.
    size_t len = strnlen(name.data(), kNameSize);
    if (len < kNameSize) {
      s += "    \"";
      s.append(name.data(), len);
      s += "\",\n";
    } else {  // a full field has no room for a literal's terminator
      s += "    {";
      for (char c : name) {
        std::snprintf(line, sizeof line, "'%c', ", c);
        s += line;
      }
      s += "},\n";
    }
  }
  s += "};\n";
  std::snprintf(line, sizeof line, "void* %sOutputs[%zu];\n", symbol.c_str(), n);
  s += line;
  return s;
}

}  // namespace packtool
