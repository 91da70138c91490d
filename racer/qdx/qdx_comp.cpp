// The compression container: header, stored or LZSS-packed data.
#include <cstring>

#include "platform/core/console.h"
#include "platform/core/memory.h"
#include "racer/qdx/qdx_comp.h"
#include "racer/qdx/qdx_file.h"
#include "racer/qdx/qdx_mem.h"
#include "racer/qdx/qdx_status.h"

namespace {

// Shared error exit: callers return its null directly. It frees nothing, so buffers must be
// released or handed over before the call.
uint8_t* Fail(const char* what, uint32_t* size_out) {
  platform::Printf("QdxComp_Unpack : %s\n", what);
  if (size_out) *size_out = 0;
  return nullptr;
}

}  // namespace

uint8_t* QdxComp_LoadFile(const char* path, uint32_t* size_out) {
  uint32_t file_size = 0;
  uint8_t* file = QdxFile_Load(path, &file_size);
  if (!file) {
    if (size_out) *size_out = 0;
    return nullptr;
  }
  // Unpack takes over the file buffer, on failure too, so it must not be freed or used here
  // afterwards.
  return QdxComp_Unpack(file, size_out, file_size);
}

uint8_t* QdxComp_Unpack(uint8_t* input, uint32_t* size_out, uint32_t input_size) {
  if (!input) return Fail("no container", size_out);
  // The stream takes a signed 32-bit size; a larger value would turn negative in the cast below.
  if (input_size > uint32_t(INT32_MAX)) {
    ee::Free(input);
    return Fail("container too large", size_out);
  }
  const int32_t stream = QdxMem_Open(input, int32_t(input_size));
  if (stream < 0) {
    ee::Free(input);
    return Fail("no free memory stream", size_out);
  }
  QdxCompFile header{};
  if (QdxMem_Read(stream, &header, sizeof(header)) != int32_t(sizeof(header))) {
    // Once the stream is open, input is no longer freed directly on any path; closing the stream
    // is the only cleanup done for it.
    QdxMem_Close(stream);
    return Fail("container header truncated", size_out);
  }
  const uint8_t* packed = QdxMem_Ptr(stream);
  const uint32_t packed_size = uint32_t(QdxMem_Left(stream));

  uint8_t* output = nullptr;
  const char* failure = nullptr;
  // Kind and stored length are checked before allocating, so these failures leave output null.
  // Stored data may be longer than header.size, and the surplus is ignored: 120 bytes left for a
  // size of 100 copies 100.
  if (header.kind != kQdxCompLzss && header.kind != kQdxCompStored) {
    failure = "unknown container kind";
  } else if (header.kind == kQdxCompStored && packed_size < header.size) {
    failure = "stored data truncated";
  } else if (!(output = static_cast<uint8_t*>(ee::Memalign(64, header.size)))) {
    failure = "can not allocate the unpacked buffer";
  } else if (header.kind == kQdxCompStored) {
    std::memcpy(output, packed, header.size);
  } else if (header.size != 0) {
    // An LZSS container of size 0 skips this branch and succeeds without decoding.
    std::memset(output, 0, header.size);
    auto* work = static_cast<uint8_t*>(ee::Calloc(1, kQdxLzssWorkSize));
    if (!work) {
      failure = "can not allocate the work area";
    } else {
      if (QdxLzss_Decode(work, packed, packed_size, &output, header.size, 0) != QDX_OK)
        failure = "packed data damaged or truncated";
      ee::Free(work);
    }
  }
  // Closed only now because packed points into the stream's data during the copy or decode.
  QdxMem_Close(stream);
  if (failure) {
    ee::Free(output);
    return Fail(failure, size_out);
  }
  // The caller now owns output, which is aligned to 64 bytes.
  if (size_out) *size_out = header.size;
  return output;
}
