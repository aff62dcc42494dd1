// The desktop's clipboard: plain text, and bytes under formats the program registers by
// name (the surface data of the lens editor travels as "KERU Surface Data").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Bitmap;

constexpr const char* surface_clipboard_format_name = "KERU Surface Data";

// The same name gives the same format number, from 0xC000 on.
std::uint32_t register_clipboard_format(const std::string& name);
std::string clipboard_format_name(std::uint32_t format);  // empty when not registered

// Putting data empties the clipboard first.
void set_clipboard_text(const std::string& text);
std::optional<std::string> clipboard_text();
bool set_clipboard_data(std::uint32_t format, const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> clipboard_data(std::uint32_t format);
bool clipboard_has(std::uint32_t format);
void clear_clipboard();

// Pictures: metafile bytes under their MIME type, and bitmaps.
constexpr const char* metafile_mime = "image/x-wmf";
constexpr const char* enhanced_metafile_mime = "image/x-emf";
bool set_clipboard_mime(const std::string& mime, const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> clipboard_mime(const std::string& mime);
bool set_clipboard_image(const Bitmap& picture);
std::optional<Bitmap> clipboard_image();

}  // namespace platform
