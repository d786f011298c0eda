/*
 * Keeps the updater's memory as a text file with one record per line. The constructor reads the
 * whole file and passes each line to LoadLine, which picks the record type by its first word and
 * skips what it can't use; Save writes the same three record types back. Between the two, callers
 * change the maps directly or through RememberHash, and CachedHash answers only for a file whose
 * size and time still match.
 */
#include "state.h"

#include <string_view>
#include <utility>

#include "files.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Reads one line's fields from the front, the way the file was written: words separated by
// white space, the key taking whatever is left.
class LineReader {
public:
    // The reader holds a view, not a copy, so the text behind the line must outlive it and every
    // piece it returns.
    explicit LineReader(std::string_view line) : rest_(line) {}

    void SkipBlanks() {
        while (!rest_.empty() && IsBlank(rest_.front())) rest_.remove_prefix(1);
    }

    // Returns an empty view at the end of the line, which LoadLine takes as a missing field.
    std::string_view Word() {
        SkipBlanks();
        size_t end = 0;
        while (end < rest_.size() && !IsBlank(rest_[end])) ++end;
        std::string_view word = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return word;
    }

    // Digits up to the first non-digit; false without a digit or when the value doesn't fit.
    bool Number(uint64_t& value) {
        SkipBlanks();
        size_t end = 0;
        uint64_t result = 0;
        while (end < rest_.size() && rest_[end] >= '0' && rest_[end] <= '9') {
            uint64_t digit = static_cast<uint64_t>(rest_[end] - '0');
            // Tests before multiplying, so the product can't wrap. For 18446744073709551615 the
            // last step has result 1844674407370955161 and digit 5, and the limit is that same
            // number, so it passes; with a final 6 the limit drops by one and the number is
            // refused.
            if (result > (UINT64_MAX - digit) / 10) return false;
            result = result * 10 + digit;
            ++end;
        }
        if (end == 0) return false;
        rest_.remove_prefix(end);
        // Assigned only on success, so a refused number leaves the caller's value as it was.
        value = result;
        return true;
    }

    // Release paths may contain blanks, so the key stands last on its line and is taken whole
    // instead of as a word.
    std::string_view Rest() {
        SkipBlanks();
        return rest_;
    }

private:
    std::string_view rest_;
};

void LoadLine(UpdateState& state, std::string_view line) {
    LineReader reader(line);
    std::string_view kind = reader.Word();
    if (kind == "number") {
        uint64_t number = 0;
        // An unreadable number leaves the default of 0 in place.
        if (reader.Number(number)) state.number = number;
    } else if (kind == "installed") {
        std::string_view digest = reader.Word();
        std::string_view key = reader.Rest();
        if (!digest.empty() && !key.empty())
            state.installed[std::string(key)] = std::string(digest);
    } else if (kind == "hash") {
        HashEntry entry;
        if (!reader.Number(entry.size) || !reader.Number(entry.lastWrite)) return;
        std::string_view digest = reader.Word();
        std::string_view key = reader.Rest();
        if (digest.empty() || key.empty()) return;
        entry.sha256 = std::string(digest);
        // If a key occurs twice, the later line wins.
        state.hashes[std::string(key)] = std::move(entry);
    }
}

}  // namespace

UpdateState::UpdateState(std::wstring statePath) : path(std::move(statePath)) {
    std::string text = ReadWholeFile(path);
    std::string_view rest(text);
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        LoadLine(*this, rest.substr(0, end));
        // The last line was loaded just above even without a line feed at its end; there is
        // nothing more to cut off.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
}

// The field order has to match what LoadLine reads: for a hash record size, time, digest, key, as
// in "hash 10 25 <digest> data/big map.pak". The maps are sorted by key, so equal contents give
// equal text.
void UpdateState::Save() const {
    std::string text = "number " + std::to_string(number) + "\n";
    for (const auto& [key, digest] : installed) text += "installed " + digest + " " + key + "\n";
    for (const auto& [key, entry] : hashes) {
        text += "hash " + std::to_string(entry.size) + " " + std::to_string(entry.lastWrite) + " " +
                entry.sha256 + " " + key + "\n";
    }
    SaveFileSafely(path, text);
}

std::string UpdateState::CachedHash(const std::string& key, uint64_t size,
                                    uint64_t lastWrite) const {
    auto found = hashes.find(key);
    if (found == hashes.end()) return {};
    const HashEntry& entry = found->second;
    // A difference in either value, even an older time, discards the cached digest, so the caller
    // has to hash the file again.
    if (entry.size != size || entry.lastWrite != lastWrite) return {};
    return entry.sha256;
}

void UpdateState::RememberHash(const std::string& key, uint64_t size, uint64_t lastWrite,
                               const std::string& digest) {
    // Replaces an earlier entry for the key, so there is one digest per file. It reaches the disk
    // with the next Save.
    hashes[key] = HashEntry{size, lastWrite, digest};
}
