/*
 * Turns a World into a byte string and back. SaveWorld writes a signature and then lets Transfer
 * walk the state with a Writer; LoadWorld compares the signature and runs the same Transfer with a
 * Reader, so both directions share one field order. A failed read clears the Reader's Ok flag and
 * later reads copy nothing, which lets Transfer go on without testing each step. LoadWorld looks
 * at the flag once at the end, together with the list sizes and parameter ranges.
 */
#include "world_bytes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "sim/params.h"
#include "world_state.h"

namespace {

// Names the build the bytes come from: the version and the sizes of the parts written whole,
// so that bytes of a build whose structs differ are refused rather than misread.
std::string Signature() {
    std::string s = "plorvane world " PLORVANE_VERSION;
    for (std::size_t size : {sizeof(ModelParams), sizeof(WorldGrid), sizeof(Creature), sizeof(RunStats), sizeof(CanvasState),
                             sizeof(LoopState), sizeof(Twister), sizeof(TwisterSeedings), sizeof(SeedSetting),
                             sizeof(WorkCounters), sizeof(CreatureTag), sizeof(BirthRecord)}) {
        s += ' ';
        s += std::to_string(size);
    }
    // The newline closes the last size. LoadWorld compares only a prefix, so without it a
    // signature ending in 16 would also match bytes whose last size is 160.
    return s + "\n";
}

struct Writer {
    std::string Out;

    template <typename T>
    void Raw(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>, "only plain values are written as their bytes");
        Out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    // The element count goes first, as a fixed 64-bit value, so that Reader::List can check it
    // before it allocates. The unnamed argument is the Reader's limit, taken here only so that
    // Transfer can call either type.
    template <typename T>
    void List(const std::vector<T>& v, std::size_t) {
        Raw(static_cast<uint64_t>(v.size()));
        Out.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
    }
    void Text(std::string_view s) {
        Raw(static_cast<uint64_t>(s.size()));
        Out.append(s);
    }
    void Label(const LabelValue& v, std::size_t) {
        Text(v.Literal);
        Text(v.Suffix);
    }
};

struct Reader {
    std::string_view In;
    bool Ok = true;

    bool Take(void* to, std::size_t size) {
        if (!Ok || In.size() < size) return Ok = false;
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes.
        if (size) std::memcpy(to, In.data(), size);
        In.remove_prefix(size);
        return true;
    }
    template <typename T>
    void Raw(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        Take(&v, sizeof v);
    }
    template <typename T>
    void List(std::vector<T>& v, std::size_t most) {
        uint64_t n = 0;
        Raw(n);
        // Both limits are tested before resize, so a damaged count cannot ask for a huge
        // allocation. Dividing avoids the overflow n * sizeof(T) could have: with 20 bytes left
        // and 8-byte elements, n may be at most 2.
        if (!Ok || n > most || n > In.size() / sizeof(T)) {
            Ok = false;
            return;
        }
        v.resize(static_cast<std::size_t>(n));
        Take(v.data(), v.size() * sizeof(T));
    }
    void Text(std::string& s) {
        uint64_t n = 0;
        Raw(n);
        if (!Ok || n > In.size()) {
            Ok = false;
            return;
        }
        s.assign(In.data(), static_cast<std::size_t>(n));
        In.remove_prefix(static_cast<std::size_t>(n));
    }
    // The texts go to the store, and the label views them there.
    LabelTextStore* Texts = nullptr;
    void Label(LabelValue& v, std::size_t i) {
        Text(Texts->Literals[i]);
        Text(Texts->Suffixes[i]);
        // The views are set after both strings are filled, since assigning to a string can move
        // its characters.
        v.Literal = Texts->Literals[i];
        v.Suffix = Texts->Suffixes[i];
    }
};

// Every member of World, so that a part added to it is not silently left out of the bytes:
// the binding below stops compiling until the new part is written and read here too. One
// order for writing and reading: io is a Writer or a Reader.
template <typename Io, typename W>
void Transfer(Io& io, W& w) {
    // W is const World when saving and World when loading. The names are bound by reference, so a
    // Reader fills w itself.
    auto& [Params, Field, Pop, Stats, Canvas, Loop, Labels, Random, Settings, Counters, Tags, Screen] = w;
    (void)Screen;  // the platform is the holder's, not the state's
    // Params must come first: when reading, MaxAnts and MaxAntEaters set the limits of the lists
    // below, plus one for slot 0.
    io.Raw(Params);
    io.Raw(Field);
    io.Raw(Pop.AntCount);
    io.List(Pop.Ants, static_cast<std::size_t>(Params.MaxAnts) + 1);
    io.Raw(Pop.AntEaterCount);
    io.List(Pop.AntEaters, static_cast<std::size_t>(Params.MaxAntEaters) + 1);
    io.Raw(Stats);
    io.Raw(Canvas);
    io.Raw(Loop);
    for (std::size_t i = 0; i < Labels.Values.size(); ++i) {
        auto& v = Labels.Values[i];
        io.Raw(v.Format);
        io.Label(v, i);
        io.Raw(v.Int);
        io.Raw(v.Real);
    }
    io.Raw(Labels.Unread);
    io.Raw(Labels.Eager);
    io.Raw(Random.Engine);
    // SIZE_MAX sets no limit of its own, so when reading only the bytes left bound the count.
    io.List(Random.Script, SIZE_MAX);
    io.Raw(Random.ScriptPos);
    io.Raw(Random.DrawsBefore);
    io.Raw(Random.Worlds);
    io.Text(Settings.DecimalSeparator);
    io.Raw(Settings.Seed);
    io.Raw(Counters);
    io.Raw(Tags.Enabled);
    io.Raw(Tags.LastId);
    io.List(Tags.Ants, static_cast<std::size_t>(Params.MaxAnts) + 1);
    io.List(Tags.AntEaters, static_cast<std::size_t>(Params.MaxAntEaters) + 1);
    io.List(Tags.Births, SIZE_MAX);
}

}  // namespace

std::string SaveWorld(const World& w) {
    Writer out;
    out.Out = Signature();
    Transfer(out, w);
    // Out is a member of a local, not a local itself, so without the move it would be copied.
    return std::move(out.Out);
}

// The sizes stay as they are, but reserve may move the records, so call this before holding a
// reference into either list.
void ReserveLists(World& w) {
    w.Pop.Ants.reserve(static_cast<std::size_t>(w.Params.MaxAnts) + 1);
    w.Pop.AntEaters.reserve(static_cast<std::size_t>(w.Params.MaxAntEaters) + 1);
}

// After a signature mismatch w is untouched; after a later failure it is partly overwritten and
// must be discarded. error must not be null.
bool LoadWorld(std::string_view bytes, World& w, LabelTextStore& texts, std::string* error) {
    const std::string signature = Signature();
    if (bytes.substr(0, signature.size()) != signature) {
        *error = "not a world of this build (plorvane " PLORVANE_VERSION ")";
        return false;
    }
    Reader in{bytes.substr(signature.size())};
    in.Texts = &texts;
    Transfer(in, w);
    // Leftover bytes are refused as well as missing ones. Each list must hold its count plus slot
    // 0: a count of 3 needs four records, and a count of 0 still needs one.
    bool whole = in.Ok && in.In.empty() && w.Pop.AntCount + 1 == static_cast<int>(w.Pop.Ants.size()) &&
                 w.Pop.AntEaterCount + 1 == static_cast<int>(w.Pop.AntEaters.size()) &&
                 (!w.Tags.Enabled || (w.Tags.Ants.size() == w.Pop.Ants.size() &&
                                      w.Tags.AntEaters.size() == w.Pop.AntEaters.size()));
    for (const ParamInfo& p : ParamTable) whole = whole && w.Params.*p.Field >= p.Lo && w.Params.*p.Field <= p.Hi;
    if (!whole) {
        *error = "the world's bytes are cut short or damaged";
        return false;
    }
    // This waits for the range check above, since the room reserved comes from the parameters just
    // read.
    ReserveLists(w);
    return true;
}
