#pragma once
// A link that hands out a scripted byte stream in pieces, for feeding the
// session layer damaged or odd replies.

#include "instrument/link.h"
#include "instrument/sicl.h"

#include <algorithm>
#include <string>

class ScriptedLink : public sicl::Link {
  public:
    // The stream is handed out piece bytes at a time; at its end, endStatus.
    ScriptedLink(std::string stream, std::size_t piece, int endStatus = I_ERR_TIMEOUT)
        : stream_(std::move(stream)), piece_(piece ? piece : 1), endStatus_(endStatus) {}
    int Write(const std::string&, bool, const sicl::Deadline&) override { return 0; }
    int Read(std::string& out, std::size_t max, bool& end, const sicl::Deadline&) override {
        end = false;
        if (pos_ >= stream_.size()) return endStatus_;
        const std::size_t n = std::min({piece_, max, stream_.size() - pos_});
        out.append(stream_, pos_, n);
        pos_ += n;
        return 0;
    }
    int Clear(const sicl::Deadline&) override { return 0; }

  private:
    std::string stream_;
    std::size_t piece_;
    int endStatus_;
    std::size_t pos_ = 0;
};
