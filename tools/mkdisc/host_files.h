// Small host-file helpers of the sample-disc writers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mkdisc {

// The host path of a disc path under `root` ('\' becomes the host's separator).
std::filesystem::path HostPath(const std::filesystem::path& root, const std::string& disc_path);

// Writes the bytes to a new host file; false with `error` set.
bool WriteHostFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                   std::string* error);

// True when `target`'s parent exists as a directory; false with `error` set.
bool ParentExists(const std::filesystem::path& target, std::string* error);

// After ParentExists: the staging path beside the target (target + ".mkdisc-new"), where a
// leftover of an interrupted run is removed.
bool PrepareStaging(const std::filesystem::path& target, std::filesystem::path* staging,
                    std::string* error);

}  // namespace mkdisc
