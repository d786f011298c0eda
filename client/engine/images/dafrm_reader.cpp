/*
 * Parses a line-based text description of an animation into a DafrmDescription. ReadDafrm walks
 * the text once, cuts comments, splits each line into words and acts on the first one, while
 * ReadNumber and ReadShift check the numbers. Between lines it carries the current direction,
 * whether the header was seen, and the line number for errors. The first bad line ends the read
 * and leaves in out what came before it, so out is a whole description only after true.
 */
#include "engine/images/dafrm_reader.h"

#include <limits>

#include "engine/images/frame_set.h"

namespace {

constexpr uint32_t kMaxDurationMs = 3600000;

// The words are views into the line, not copies, so they last only as long as the text behind it.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            at++;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            end++;
        // Fails only after trailing blanks, when no word is left and both positions stand at the
        // line's end.
        if (end > at)
            words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// A decimal integer with an optional '-' and nothing else, inside [low, high].
bool ReadNumber(std::string_view word, long long low, long long high, long long& value)
{
    size_t at = 0;
    bool negative = !word.empty() && word[0] == '-';
    if (negative)
        at = 1;
    // Refuses an empty word and a lone minus. Ten digits at most, leading zeros included, keep v
    // below 10^10, so the loop cannot overflow.
    if (at == word.size() || word.size() - at > 10)
        return false;
    long long v = 0;
    for (; at < word.size(); at++) {
        if (word[at] < '0' || word[at] > '9')
            return false;
        v = v * 10 + (word[at] - '0');
    }
    value = negative ? -v : v;
    return value >= low && value <= high;
}

// Both numbers are parsed before either is stored, so a bad pair leaves outX and outY as they
// were.
bool ReadShift(std::string_view x, std::string_view y, int16_t& outX, int16_t& outY)
{
    long long vx = 0, vy = 0;
    constexpr long long lo = std::numeric_limits<int16_t>::min();
    constexpr long long hi = std::numeric_limits<int16_t>::max();
    if (!ReadNumber(x, lo, hi, vx) || !ReadNumber(y, lo, hi, vy))
        return false;
    outX = static_cast<int16_t>(vx);
    outY = static_cast<int16_t>(vy);
    return true;
}

}  // namespace

// The result refers into this description and can be empty only when direction 0 is, which
// ReadDafrm refuses.
const std::vector<DafrmFrame>& DafrmDescription::FramesOf(int dir) const
{
    if (dir < 0 || dir >= kDirections || frames[dir].empty())
        return frames[0];
    return frames[dir];
}

bool ReadDafrm(std::string_view text, DafrmDescription& out, std::string& error)
{
    out = DafrmDescription();
    // Frames listed before the first "dir" line go to direction 0.
    int dir = 0;
    bool headerSeen = false;
    size_t lineNumber = 0;
    size_t at = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        // Without a final newline this becomes text.size() + 1, which still ends the loop.
        at = end + 1;
        lineNumber++;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A '#' starts a comment even inside a word, so an image name can hold neither that
        // character nor blanks.
        size_t hash = line.find('#');
        if (hash != std::string_view::npos)
            line = line.substr(0, hash);
        std::vector<std::string_view> words = Words(line);
        if (words.empty())
            continue;
        std::string_view key = words[0];
        if (!headerSeen) {
            if (key != "dafrm" || words.size() != 2 || words[1] != "1")
                return fail("the first line must be \"dafrm 1\"");
            headerSeen = true;
            continue;
        }
        long long value = 0;
        // A repeated "duration" or "offset" replaces the earlier one.
        if (key == "duration") {
            if (words.size() != 2 || !ReadNumber(words[1], 1, kMaxDurationMs, value))
                return fail("\"duration\" takes milliseconds from 1 to " +
                            std::to_string(kMaxDurationMs));
            out.durationMs = static_cast<uint32_t>(value);
        } else if (key == "offset") {
            if (words.size() != 3 || !ReadShift(words[1], words[2], out.offsetX, out.offsetY))
                return fail("\"offset\" takes two numbers from -32768 to 32767");
        } else if (key == "dir") {
            if (words.size() != 2 ||
                !ReadNumber(words[1], 0, DafrmDescription::kDirections - 1, value))
                return fail("\"dir\" takes a direction from 0 to 5");
            // Holds until the next "dir" line; coming back to a direction appends to its frames.
            dir = static_cast<int>(value);
        } else if (key == "frame") {
            DafrmFrame frame;
            if (words.size() != 2 && words.size() != 4)
                return fail("\"frame\" takes an image file and optionally a shift x y");
            if (words.size() == 4 && !ReadShift(words[2], words[3], frame.nextX, frame.nextY))
                return fail("a frame's shift takes two numbers from -32768 to 32767");
            if (out.frames[dir].size() >= kMaxAnimationFrames)
                return fail("direction " + std::to_string(dir) + " has more than the budget of " +
                            std::to_string(kMaxAnimationFrames) + " frames");
            frame.image = std::string(words[1]);
            out.frames[dir].push_back(std::move(frame));
        } else {
            return fail("unknown keyword \"" + std::string(key) + "\"");
        }
    }
    if (!headerSeen) {
        lineNumber = 1;
        return fail("the first line must be \"dafrm 1\"");
    }
    if (out.frames[0].empty())
        return fail("direction 0 has no frames");
    return true;
}
