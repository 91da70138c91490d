// PNG files of display images, through libpng's simplified API.
#include <png.h>

#include <cstring>

#include "platform/gs/display.h"

namespace gs {

// The size check comes first because libpng reads width x height x 4 bytes from the pointer
// without knowing the vector's length. `error` may be null.
bool WritePng(const std::string& path, const Image& image, std::string* error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
    if (error) *error = "empty or inconsistent image";
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof(png));
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGBA;
  // A row stride of 0 means tightly packed rows, which is what the check above established.
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr)) {
    if (error) *error = "cannot write " + path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, Image& image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof(png));
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    if (error) *error = "cannot read " + path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  // Set after the header is read and before the size is taken: PNG_IMAGE_SIZE depends on the
  // format, and libpng converts whatever the file holds to RGBA.
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    if (error) *error = "cannot decode " + path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  // Assigned only after decoding succeeded, so a failed read leaves the caller's image as it was.
  image.width = int(png.width);
  image.height = int(png.height);
  image.rgba = std::move(pixels);
  return true;
}

}  // namespace gs
