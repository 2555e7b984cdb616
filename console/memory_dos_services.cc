#include "console/memory_dos_services.h"

#include <algorithm>
#include <cstdio>

namespace selfview {
namespace {

constexpr std::uint8_t kReadWrite = 2;

std::string key_of(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

std::string quoted(std::span<const std::uint8_t> bytes) {
  std::string out = "\"";
  for (const std::uint8_t c : bytes) {
    switch (c) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '"':
      case '\\':
        out += '\\';
        out += static_cast<char>(c);
        break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        }
    }
  }
  return out + "\"";
}

std::string quoted(std::string_view name) {
  return quoted(std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
}

std::string result(std::optional<FileHandle> handle) {
  return handle ? " -> " + std::to_string(*handle) : " -> failed";
}

}  // namespace

void MemoryDosServices::add_file(std::string_view name, std::vector<std::uint8_t> bytes,
                                 FileAccess access) {
  entries_[key_of(name)] = Entry{std::move(bytes), access, false};
}

void MemoryDosServices::add_device(std::string_view name) {
  entries_[key_of(name)] = Entry{{}, FileAccess::create_and_open, true};
}

std::optional<std::vector<std::uint8_t>> MemoryDosServices::contents(std::string_view name) const {
  const auto it = entries_.find(key_of(name));
  if (it == entries_.end()) return std::nullopt;
  return it->second.bytes;
}

void MemoryDosServices::display_string(std::span<const std::uint8_t> text) {
  const auto end = std::find(text.begin(), text.end(), '$');
  calls_.push_back("display_string " + quoted(std::span(text.begin(), end)));
  display_string_on(console_, text);
}

FileHandle MemoryDosServices::open_handle(std::string key) {
  const FileHandle h = lowest_free_handle(handles_);
  handles_[h] = OpenFile{std::move(key), 0};
  return h;
}

std::optional<FileHandle> MemoryDosServices::create_file(std::string_view name) {
  std::optional<FileHandle> handle;
  std::string key = key_of(name);
  const auto it = entries_.find(key);
  if (it == entries_.end()) {
    if (!name.empty()) {
      entries_[key] = Entry{};
      handle = open_handle(std::move(key));
    }
  } else if (it->second.access == FileAccess::create_and_open) {
    if (!it->second.device) it->second.bytes.clear();
    handle = open_handle(std::move(key));
  }
  calls_.push_back("create_file " + quoted(name) + result(handle));
  return handle;
}

std::optional<FileHandle> MemoryDosServices::open_file(std::string_view name,
                                                       std::uint8_t access_mode) {
  std::optional<FileHandle> handle;
  std::string key = key_of(name);
  const auto it = entries_.find(key);
  if (access_mode <= kReadWrite && it != entries_.end() &&
      it->second.access != FileAccess::neither) {
    handle = open_handle(std::move(key));
  }
  calls_.push_back("open_file " + quoted(name) + " " + std::to_string(access_mode) +
                   result(handle));
  return handle;
}

std::uint16_t MemoryDosServices::write_file(FileHandle handle,
                                            std::span<const std::uint8_t> bytes) {
  std::uint16_t written = 0;
  const auto it = handles_.find(handle);
  if (it != handles_.end()) {
    Entry& entry = entries_[it->second.key];
    if (entry.device) {
      entry.bytes.insert(entry.bytes.end(), bytes.begin(), bytes.end());
    } else {
      const std::size_t at = it->second.position;
      if (entry.bytes.size() < at + bytes.size()) entry.bytes.resize(at + bytes.size());
      std::copy(bytes.begin(), bytes.end(), entry.bytes.begin() + static_cast<std::ptrdiff_t>(at));
      it->second.position = at + bytes.size();
    }
    written = static_cast<std::uint16_t>(bytes.size());
  }
  calls_.push_back("write_file " + std::to_string(handle) + " " + std::to_string(bytes.size()) +
                   " -> " + std::to_string(written));
  return written;
}

void MemoryDosServices::close_file(FileHandle handle) {
  handles_.erase(handle);
  calls_.push_back("close_file " + std::to_string(handle));
}

}  // namespace selfview
