#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sw::exporter {

// Where a writer puts a document's text. It counts what passes in UTF-16 code units, the measure
// of size partitions, and hands the UTF-8 bytes on. A sink that cannot take them (a full disk)
// raises, which fails the export of that channel.
class DocumentOutput {
  public:
    virtual ~DocumentOutput() = default;

    void write(std::string_view utf8) {
        utf16Units_ += countUtf16Units(utf8);
        writeBytes(utf8);
    }
    DocumentOutput& operator<<(std::string_view utf8) {
        write(utf8);
        return *this;
    }

    // UTF-16 code units written so far.
    std::uint64_t utf16Units() const { return utf16Units_; }

    static std::uint64_t countUtf16Units(std::string_view utf8);

  protected:
    virtual void writeBytes(std::string_view bytes) = 0;

  private:
    std::uint64_t utf16Units_ = 0;
};

// Collects the text in memory (tests, small documents).
class StringOutput : public DocumentOutput {
  public:
    const std::string& text() const { return text_; }

  protected:
    void writeBytes(std::string_view bytes) override { text_.append(bytes); }

  private:
    std::string text_;
};

}  // namespace sw::exporter
