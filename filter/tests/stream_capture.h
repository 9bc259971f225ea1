// Helpers of the filter's output tests: a stream that collects what a step writes, the
// fixtures, the filter's command line, and a job record in the state GetPrintOptions leaves
// when no key is given.
#pragma once

#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qztest {

class StreamCapture {
  public:
    StreamCapture() : stream_(open_memstream(&buffer_, &size_)) {}
    ~StreamCapture() {
        std::fclose(stream_);
        std::free(buffer_);
    }
    StreamCapture(const StreamCapture &) = delete;
    StreamCapture &operator=(const StreamCapture &) = delete;

    FILE *stream() const { return stream_; }
    std::string text() {
        std::fflush(stream_);
        return std::string(buffer_, size_);
    }

  private:
    char *buffer_ = nullptr;
    std::size_t size_ = 0;
    FILE *stream_;
};

inline std::string ReadFixture(const std::string &name) {
    std::ifstream in(std::string(QZ_SOURCE_DIR) + "/filter/tests/data/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The filter's arguments (job id 7, then user, title, copies, options), as the steps take them.
struct FilterArgs {
    std::string owner = "alice";
    std::string title;
    std::string copies = "1";
    std::string options_text;
    std::vector<char *> argv;

    char **Argv() {
        argv = {const_cast<char *>("QZACMMCFilter"),
                const_cast<char *>("7"),
                owner.data(),
                title.data(),
                copies.data(),
                options_text.data(),
                nullptr};
        return argv.data();
    }
};

inline std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Integer keys read as absent.
inline void MarkKeysAbsent(PrintOptionsRecord &options) {
    options.PrintTypeOption.printType = -1;
    options.PrintTypeOption.documentNameType = -1;
    options.JBAOption.manageType = -1;
    options.JBAOption.userIdSource = -1;
    options.JBAOption.userInput = -1;
    options.JBAOption.inputStorage = -1;
    options.FeaturesOption.duplexing = -1;
    options.FeaturesOption.numberUp = "1";
}

inline void ClearPreparedNames() {
    StdJBAUserName.clear();
    StdUserName.clear();
    StdDocumentName.clear();
    PTStdDocumentName.clear();
    PTStdDocumentNameForUTF8.clear();
}

} // namespace qztest
