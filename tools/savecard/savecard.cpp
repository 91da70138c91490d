/*
 * Fills memory card directories with test content through the card store. WriteSaveCard lays down
 * a complete save folder from a record, which SampleRecord can supply, and WriteFullCard uses up
 * space until a chosen number of clusters is left. Both open the card first, stop at the first
 * failing step and report it through `error`; what was already written stays on the card.
 */
#include "tools/savecard/savecard.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/card/store.h"
#include "shared/card_icons/save_icons.h"

namespace savecard {
namespace {

constexpr char kDir[] = "/DUDOVA-20417";

struct File {
  const char* name;
  const void* data;
  uint32_t size;
};

}  // namespace

// InitSaveDefaults works on the global GameSave, so the global is set aside, initialised, copied
// and put back. The caller's live save data is unchanged afterwards.
GameSaveRecord SampleRecord() {
  GameSaveRecord saved = GameSave;
  InitSaveDefaults();
  GameSaveRecord r = GameSave;
  GameSave = saved;
  r.rankings[0][0].score = 50000;
  // Four bytes, to include the terminator.
  std::memcpy(r.rankings[0][0].name, "SAV", 4);
  r.rankings[0][0].round = 6;
  r.settings.lives = 5;
  r.settings.country = 1;
  r.settings.frequency = 1;
  r.LabPurchaseMask = 0x11;
  return r;
}

bool WriteSaveCard(const std::string& dir, const GameSaveRecord& record, std::string* error) {
  std::unique_ptr<card::Card> c = card::Card::Open(dir);
  if (!c) {
    *error = "cannot open the card directory " + dir;
    return false;
  }
  GameSaveRecord r = record;
  // Computed on a copy after all other fields are final, so the caller's record stays untouched
  // and its own checksum value does not matter.
  r.checksum = SaveChecksumOf(r);
  // The entry with a null pointer and size 0 becomes an empty file.
  const File files[] = {
      {"orin.ico", IconModel(), kIconModelSize},
      {"DUDOVA-20417", nullptr, 0},
      {"telvoda", &r, kSaveRecordSize},
      {"icon.sys", IconSysTemplate(), kIconSysSize},
  };
  card::Status s = c->MakeDirectory(kDir);
  // An existing folder is fine, so a save can be written over an earlier one.
  if (s != card::Status::kOk && s != card::Status::kExists) {
    *error = std::string("cannot make ") + kDir + ": " + card::StatusName(s);
    return false;
  }
  for (const File& f : files) {
    const std::string path = std::string(kDir) + "/" + f.name;
    s = c->CreateFile(path);
    // Emptying the file first keeps the tail of a longer old version from surviving behind the new
    // data.
    if (s == card::Status::kOk || s == card::Status::kExists) s = c->Truncate(path, 0);
    if (s == card::Status::kOk && f.size > 0) s = c->Write(path, 0, f.data, f.size);
    if (s != card::Status::kOk) {
      *error = "cannot write " + path + ": " + card::StatusName(s);
      return false;
    }
  }
  return true;
}

// Unlike WriteSaveCard, this accepts no existing folder, so a second run on the same card fails.
bool WriteFullCard(const std::string& dir, int free_clusters, std::string* error) {
  std::unique_ptr<card::Card> c = card::Card::Open(dir);
  if (!c) {
    *error = "cannot open the card directory " + dir;
    return false;
  }
  const std::string folder = "/BISLPS-99999FULL", file = folder + "/BISLPS-99999FULL";
  card::Status st = c->MakeDirectory(folder);
  if (st == card::Status::kOk) st = c->CreateFile(file);
  // Measured after the folder and file exist, so whatever they take up is already counted. With
  // 100 clusters free and 3 wanted, 97 are filled.
  const int fill = c->FreeClusters() - free_clusters;
  if (st != card::Status::kOk || fill < 0) {
    *error = fill < 0 ? "the card has fewer free clusters already" : std::string("cannot make ") + file +
                                                                          ": " + card::StatusName(st);
    return false;
  }
  const std::vector<uint8_t> bytes(size_t(fill) * card::kClusterBytes, 0);
  st = c->Write(file, 0, bytes.data(), uint32_t(bytes.size()));
  if (st != card::Status::kOk) {
    *error = std::string("cannot write ") + file + ": " + card::StatusName(st);
    return false;
  }
  return true;
}

}  // namespace savecard
