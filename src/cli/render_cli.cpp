/*
 * Runs the command-line renderer: the arguments become an OPTIONS, the project is loaded into a
 * TRACK_DATA_CLASS, and the result is either described on the output stream or mixed into a sound
 * file. A render passes through checks that can still refuse it (project readable, output not one
 * of the inputs, length within the format) before Mixdown is called. Signals and the render share
 * a set of globals: the handler sets the cancel flag, while the progress object records which file
 * is being written so that the handler can finish it if the program is ended. The guard that
 * installs the handlers has to be alive for the whole render. Messages and the progress bar go to
 * the error stream, and the exit status tells success, failure, wrong usage and interruption
 * apart.
 */
#include "cli/render_cli.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

#include <unistd.h>

#include "app/program_state.h"
#include "app/version.h"
#include "model/conversions.h"
#include "model/same_file.h"
#include "model/track_data.h"
#include "model/view_scale.h"
#include "project/project_file.h"
#include "render/mixdown.h"
#include "wave/wave_writer.h"
#include "wave/source_reader.h"
#include "wave/wave_reader.h"

namespace {

constexpr const char* PROGRAM = "sonabind-render";
constexpr int EXIT_OK = 0;
// EXIT_FAILURE itself is a macro of <cstdlib>, so the plain name cannot be declared here.
constexpr int EXIT_FAILURE_STATUS = 1;
constexpr int EXIT_USAGE = 2;
// 128 + 2, the status shells report for a program ended by SIGINT; here it is returned normally
// after a render that was asked to stop.
constexpr int EXIT_INTERRUPTED = 130;
constexpr int32_t DEFAULT_RATE = 44100;
// Cells between the brackets of the bar; Draw sizes its buffer from it, with one more for the
// terminator.
constexpr int PROGRESS_BAR_WIDTH = 30;

constexpr const char* USAGE_LINES =
    "usage: sonabind-render [-r HZ] [-c 1|2] [-b 8|16] [-l SECONDS] [-j N] [-q] [-t TYPE] [--quality Q]\n"
    "                       [--no-rf64] [--resample=hq] PROJECT.sbp OUTPUT.wav|.flac|.ogg|.mp3\n"
    "       sonabind-render --info PROJECT.sbp\n"
    "       sonabind-render --help | --version\n";

// Set from the SIGINT handler; a lock-free atomic is safe to store from a handler.
std::atomic<bool> g_interrupted{false};
// An atomic that is not lock-free may take a lock; a handler that interrupted the holder of that
// lock would then wait for ever.
static_assert(std::atomic<bool>::is_always_lock_free, "the SIGINT flag must be lock-free");

// The output file while it is being written, for the handler that ends the program: -1 when none.
std::atomic<int> g_output_fd{-1};
// These three describe the file behind g_output_fd. They are stored before the descriptor is, so a
// handler that sees a descriptor of 0 or more also finds values that belong to it.
std::atomic<int64_t> g_output_data_offset{0};
std::atomic<int32_t> g_output_frame_bytes{1};
std::atomic<int64_t> g_output_data_bytes{-1};
// A temporary being written and the output it is renamed to: the handler puts it in place.
char g_output_temporary[PATH_MAX + 1];
// Plain arrays, not atomics: they are filled only while g_output_fd is -1, when the handler does
// not look at them. An empty g_output_temporary means there is nothing to rename.
char g_output_final[PATH_MAX + 1];
// The handler loads these atomics too, so the rule for the interrupt flag holds for them. The
// int32_t frame size is not named in the check.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<int64_t>::is_always_lock_free,
              "the output's description must be lock-free");

// The signals that OnSignal handles. The guard's arrays take their size from this list, so a
// signal added here is installed, masked and restored without further changes.
constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
// Past a file-size limit (prlimit --fsize, ulimit -f) a write fails with EFBIG instead of the
// signal ending the program without a word.
constexpr int IGNORED_SIGNALS[] = {SIGXFSZ};

// A first Ctrl+C asks the render to stop, as Escape does. A second one, SIGTERM or SIGHUP ends
// the program at once, but first makes the output hold exactly what its header claims; then the
// signal's own default ends it, so that whoever sent it sees it.
extern "C" void OnSignal(int signal_number)
{
    // exchange returns the previous value: the first SIGINT finds false, sets the flag and
    // returns, so the render can wind down by itself. The second finds true and goes on to end the
    // program. SIGTERM and SIGHUP skip the exchange and end it the first time.
    if (signal_number == SIGINT && !g_interrupted.exchange(true)) return;
    // Read once, so the test and the rescue use the same descriptor even if the globals change
    // meanwhile.
    const int fd = g_output_fd.load();
    if (fd >= 0) {
        RescueWaveFile(fd, g_output_data_offset.load(), g_output_frame_bytes.load(), g_output_data_bytes.load());
        // Renamed only after the rescue, so the final name never shows a header that has not been
        // settled yet. The rename system call may be used in a signal handler; the result is
        // dropped because the program is ending either way.
        if (g_output_temporary[0] != '\0') (void)::rename(g_output_temporary, g_output_final);
    }
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

// No SA_RESTART, so a write blocked on the terminal returns.
class INTERRUPT_GUARD {
public:
    // Clears what an earlier render in the same process may have left, then installs the handlers
    // and keeps the previous ones. The flag must be cleared before the handlers go in: cleared
    // afterwards, a Ctrl+C arriving in between would be lost.
    INTERRUPT_GUARD()
    {
        g_interrupted.store(false);
        g_output_fd.store(-1);
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        // Blocks the other ending signals while the handler runs, so a SIGTERM arriving during a
        // rescue waits instead of starting a second one on the same thread. The signal being
        // handled is blocked as well, which is why the raise at the end of OnSignal takes effect
        // only once the handler returns.
        for (int s : ENDING_SIGNALS) sigaddset(&action.sa_mask, s);
        for (size_t i = 0; i < std::size(ENDING_SIGNALS); ++i)
            installed_[i] = sigaction(ENDING_SIGNALS[i], &action, &previous_[i]) == 0;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        for (size_t i = 0; i < std::size(IGNORED_SIGNALS); ++i)
            ignored_[i] = sigaction(IGNORED_SIGNALS[i], &ignore, &previous_ignored_[i]) == 0;
    }
    // Puts back only the handlers that were really replaced: where sigaction failed, the saved
    // entry was never filled in, and restoring it would install a zeroed action.
    ~INTERRUPT_GUARD()
    {
        for (size_t i = 0; i < std::size(ENDING_SIGNALS); ++i)
            if (installed_[i]) sigaction(ENDING_SIGNALS[i], &previous_[i], nullptr);
        for (size_t i = 0; i < std::size(IGNORED_SIGNALS); ++i)
            if (ignored_[i]) sigaction(IGNORED_SIGNALS[i], &previous_ignored_[i], nullptr);
        // The descriptor may be closed and its number reused after the render, so it must not stay
        // recorded.
        g_output_fd.store(-1);
    }
    // A copy would restore the old handlers when it is destroyed, while the first guard still
    // counts on its own being in place.
    INTERRUPT_GUARD(const INTERRUPT_GUARD&) = delete;
    INTERRUPT_GUARD& operator=(const INTERRUPT_GUARD&) = delete;

private:
    struct sigaction previous_[std::size(ENDING_SIGNALS)] {};
    bool installed_[std::size(ENDING_SIGNALS)] = {};
    struct sigaction previous_ignored_[std::size(IGNORED_SIGNALS)] {};
    bool ignored_[std::size(IGNORED_SIGNALS)] = {};
};

// Prints one line in the form "program: file: reason", without the middle part when the file name
// is empty. Warnings and notes use it as well as errors, so it sets no exit status; the caller
// decides that.
void Fail(std::FILE* err, const std::string& file, const std::string& reason)
{
    if (file.empty())
        std::fprintf(err, "%s: %s\n", PROGRAM, reason.c_str());
    else
        std::fprintf(err, "%s: %s: %s\n", PROGRAM, file.c_str(), reason.c_str());
}

// A bar of the output written so far and the count of finished clips, redrawn in place on a
// terminal.
class CONSOLE_PROGRESS : public MIXDOWN_PROGRESS {
public:
    // Keeps the stream and the model as plain pointers, so both must outlive the object. The draw
    // flag affects only the bar: source warnings are printed in quiet mode too.
    CONSOLE_PROGRESS(std::FILE* err, bool draw, const TRACK_DATA_CLASS* model)
        : err_(err), draw_(draw), model_(model)
    {
        // Hands over the same flag that CancelRequested reads, so both ways of asking give the
        // same answer.
        UseCancelFlag(&g_interrupted);
    }

    void SetProgress(int32_t percent) override
    {
        percent_ = percent;
        Draw();
    }
    void SetStatusText(const std::string& text) override
    {
        status_ = text;
        Draw();
    }
    // Relaxed order is enough: the flag stands alone and no other data is read on the strength of
    // it.
    bool CancelRequested() override { return g_interrupted.load(std::memory_order_relaxed); }
    // Announces the next output before it is opened. The descriptor is withdrawn first, so the
    // handler cannot combine an old file with the new size or names. It must come before
    // OutputBegun, since it sets the descriptor back to -1.
    void OutputTarget(int64_t data_bytes, const char* temporary_path, const char* final_path) override
    {
        g_output_fd.store(-1);
        g_output_data_bytes.store(data_bytes);
        g_output_temporary[0] = '\0';
        // A name too long for the buffer is left where it is: the handler still rescues its bytes.
        if (temporary_path && final_path && std::strlen(temporary_path) <= PATH_MAX &&
            std::strlen(final_path) <= PATH_MAX) {
            // Both lengths were checked against PATH_MAX and the buffers hold one byte more, so
            // the terminator fits. The final name is copied first: a non-empty temporary name is
            // what tells the handler that both names are there.
            std::strcpy(g_output_final, final_path);
            std::strcpy(g_output_temporary, temporary_path);
        }
    }
    // Makes the open file visible to the handler. The descriptor is stored last because it is the
    // sign that the offset and frame size are ready.
    void OutputBegun(int fd, int64_t data_offset, int32_t frame_bytes) override
    {
        g_output_data_offset.store(data_offset);
        g_output_frame_bytes.store(frame_bytes);
        g_output_fd.store(fd);
    }
    // Withdraws the descriptor before clearing the name, so the handler does not take a file with
    // a temporary name for one written directly. From here on a signal ends the program without
    // touching the output.
    void OutputEnded() override
    {
        g_output_fd.store(-1);
        g_output_temporary[0] = '\0';
    }
    // Warns in the middle of a render. The slot must be a valid index into the model's sources, as
    // it is not checked here.
    void SourceFailed(int32_t slot) override
    {
        const std::string& path = model_->sources[static_cast<size_t>(slot)].path;
        // The bar leaves the cursor at the end of its line, so that line is ended before the
        // warning. Clearing drawn_ keeps Finish from adding a second line break; the next Draw
        // starts a fresh bar below the warning.
        if (drawn_) std::fputc('\n', err_);
        drawn_ = false;
        Fail(err_, path, "warning: a read failed during the render; the rest of its clips is silence");
    }

    // Ends the bar's line so that later messages start on their own.
    void Finish()
    {
        if (drawn_) std::fputc('\n', err_);
        std::fflush(err_);
    }

private:
    void Draw()
    {
        if (!draw_) return;
        char bar[PROGRESS_BAR_WIDTH + 1];
        // Integer division rounds down, so the bar is full only at 100: 50 gives 15 cells, 99
        // gives 2970 / 100 = 29, and 100 gives 30. The loop is bounded by the width, so a
        // percentage out of range cannot write past the buffer.
        const int filled = percent_ * PROGRESS_BAR_WIDTH / 100;
        for (int i = 0; i < PROGRESS_BAR_WIDTH; ++i) bar[i] = i < filled ? '#' : '.';
        bar[PROGRESS_BAR_WIDTH] = '\0';
        // The carriage return redraws over the same line, and the status is padded to 15
        // characters so that a shorter text wipes out a longer one of up to that length. With no
        // line break at the end, the flush is what brings the bar to the screen.
        std::fprintf(err_, "\r[%s] %3d%%  clips done %-15s", bar, static_cast<int>(percent_), status_.c_str());
        std::fflush(err_);
        drawn_ = true;
    }

    std::FILE* err_;
    bool draw_;
    const TRACK_DATA_CLASS* model_;
    bool drawn_ = false;
    int32_t percent_ = 0;
    std::string status_;
};

// The parsed command line, with the defaults that apply when an option is absent. Fields are
// written as the options are read, so after a usage error the contents are partly filled and must
// not be used.
struct OPTIONS {
    bool help = false;
    bool version = false;
    bool info = false;
    bool quiet = false;
    int32_t rate = DEFAULT_RATE;
    int32_t channels = 2;
    int32_t bits = 16;
    // Kept apart from the length because 0 is a valid request: "-l 0" asks for an empty output,
    // while leaving the option out means the end of the latest clip.
    bool has_length = false;
    int32_t length_ms = 0;
    int32_t jobs = 0;  // 0: as many mixing threads as the work calls for
    bool has_type = false;
    OUTPUT_TYPE type = OUTPUT_WAV;  // when not given: by the output's extension
    int32_t quality = DEFAULT_OUTPUT_QUALITY;
    bool rf64 = true;
    bool hq_resample = false;
    // Arguments that are not options, in the order given: the project, then the output; with
    // --info the project alone.
    std::vector<std::string> operands;
};

// Returns the usage status so that a caller can report and leave in one statement.
int UsageError(std::FILE* err, const std::string& reason)
{
    std::fprintf(err, "%s: %s (try --help)\n", PROGRAM, reason.c_str());
    return EXIT_USAGE;
}

// A whole decimal integer, nothing else.
bool ParseInt(const std::string& text, int32_t* value)
{
    if (text.empty()) return false;
    // strtol sets errno when the number overflows but does not clear it on success, so an old
    // error would otherwise be taken for one of this call.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The range test matters where long has 64 bits: "2147483648" then converts without an error
    // but does not fit an int32_t. Trailing characters, as in "12abc", are refused by the test on
    // end, and the caller's value is left untouched on failure.
    if (errno != 0 || *end != '\0' || v < std::numeric_limits<int32_t>::min() ||
        v > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    *value = static_cast<int32_t>(v);
    return true;
}

// Seconds as the output dialog reads its length: a decimal with up to three fraction digits is its
// exact millisecond, any other form trunc(seconds x 1000) ms; 0 when negative.
// Unlike the dialog's edit box, text that is not a whole number is refused here: a typo on a
// command line should not render an empty file.
bool ParseSeconds(const std::string& text, int32_t* ms)
{
    if (text.empty()) return false;
    // Decimal forms only: strtod alone would also take "0x10" as 16 seconds.
    if (text.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // Text that passes the character test can still be no number: "1e" stops at the "e" and "+"
    // converts nothing, so end does not reach the terminator. "1e999" overflows to infinity and is
    // refused by isfinite.
    if (*end != '\0' || !std::isfinite(seconds)) return false;
    int64_t exact = 0;
    // Going through the exact decimal avoids binary rounding: 1.005 * 1000 comes out just below
    // 1005 and would be cut to 1004, while the decimal reading gives 1005. A negative length such
    // as "-3" is accepted and becomes 0.
    const int32_t value = ExactDecimalSecondsToMs(text, &exact) ? TruncToInt32(static_cast<double>(exact))
                                                                 : TruncToInt32(seconds * 1000);
    *ms = value < 0 ? 0 : value;
    return true;
}

// Looks in SAMPLE_RATES, the same list the error message for -r is built from, so the two agree.
bool IsSampleRate(int32_t rate)
{
    for (int32_t r : SAMPLE_RATES) {
        if (r == rate) return true;
    }
    return false;
}

// The short form of a long option; anything else as it stands.
std::string ShortOption(const std::string& name)
{
    // Options without a short form, such as --quality, are not listed and come back unchanged;
    // ParseArgs compares those by their long name.
    static const struct {
        const char* long_name;
        const char* short_name;
    } names[] = {
        {"--rate", "-r"}, {"--channels", "-c"}, {"--bits", "-b"}, {"--length", "-l"}, {"--quiet", "-q"},
        {"--jobs", "-j"}, {"--type", "-t"},
    };
    for (const auto& n : names) {
        if (name == n.long_name) return n.short_name;
    }
    return name;
}

// Returns -1 when the arguments parse, else the exit status after the message.
int ParseArgs(const std::vector<std::string>& args, OPTIONS* opt, std::FILE* err)
{
    bool operands_only = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is too short to be an option and counts as an operand. After "--" everything
        // is one, so that a file name may begin with a dash.
        if (operands_only || a.size() < 2 || a[0] != '-') {
            opt->operands.push_back(a);
            continue;
        }
        if (a == "--") {
            operands_only = true;
            continue;
        }
        // The long names users know from sox and its peers, also as --name=VALUE.
        std::string name = a;
        std::string inline_value;
        bool has_inline_value = false;
        // Only long names are split at the equals sign: "--rate=22050" becomes "--rate" and
        // "22050", while "-r=22050" stays whole and ends as an unknown option. "--rate=" has an
        // empty value, which ParseInt refuses.
        if (a.compare(0, 2, "--") == 0) {
            const size_t equals = a.find('=');
            if (equals != std::string::npos) {
                name = a.substr(0, equals);
                inline_value = a.substr(equals + 1);
                has_inline_value = true;
            }
        }
        // The short form is used for comparing only; name keeps what the user typed, for the
        // messages.
        const std::string option = ShortOption(name);
        // This list has to match the branches that read a value below: an option added here
        // without a branch of its own would fall into the last one and be read as a length.
        const bool takes_value = option == "-r" || option == "-c" || option == "-b" || option == "-l" || option == "-j" ||
                                 option == "-t" || option == "--quality" || option == "--resample";
        if (has_inline_value && !takes_value) return UsageError(err, "option " + name + " takes no value");
        if (option == "--help" || option == "-h") {
            opt->help = true;
        } else if (option == "--version") {
            opt->version = true;
        } else if (option == "--info") {
            opt->info = true;
        } else if (option == "-q") {
            opt->quiet = true;
        } else if (option == "--no-rf64") {
            opt->rf64 = false;
        } else if (takes_value) {
            if (!has_inline_value && i + 1 >= args.size()) return UsageError(err, "option " + name + " needs a value");
            // Moves on to the following argument and consumes it whatever it looks like, so "-l
            // -5" reads "-5" as the value, not as an option. The bounds were checked on the line
            // before.
            const std::string& v = has_inline_value ? inline_value : args[++i];
            if (option == "-r") {
                if (!ParseInt(v, &opt->rate) || !IsSampleRate(opt->rate)) {
                    std::string rates;
                    // The separator is left out before the first rate, giving "8000, 11025, ...".
                    for (int32_t r : SAMPLE_RATES) rates += (rates.empty() ? "" : ", ") + std::to_string(r);
                    return UsageError(err, name + " " + v + ": the rate must be one of " + rates);
                }
            } else if (option == "-c") {
                if (!ParseInt(v, &opt->channels) || (opt->channels != 1 && opt->channels != 2))
                    return UsageError(err, name + " " + v + ": the channel count must be 1 or 2");
            } else if (option == "-b") {
                if (!ParseInt(v, &opt->bits) || (opt->bits != 8 && opt->bits != 16))
                    return UsageError(err, name + " " + v + ": the sample width must be 8 or 16");
            } else if (option == "-t") {
                if (!ParseOutputType(v, &opt->type))
                    return UsageError(err, name + " " + v + ": the type must be wav, flac, ogg or mp3");
                opt->has_type = true;
            } else if (option == "--resample") {
                if (v != "hq" && v != "nearest")
                    return UsageError(err, name + " " + v + ": the rate conversion must be hq or nearest");
                opt->hq_resample = v == "hq";
            } else if (option == "--quality") {
                if (!ParseInt(v, &opt->quality) || opt->quality < 0 || opt->quality > 10)
                    return UsageError(err, name + " " + v + ": the quality must be a whole number from 0 to 10");
            } else if (option == "-j") {
                if (!ParseInt(v, &opt->jobs) || opt->jobs < 1)
                    return UsageError(err, name + " " + v + ": the thread count must be a whole number from 1");
            } else {
                // Only -l is left at this point, as the other options that take a value have been
                // tested above.
                if (!ParseSeconds(v, &opt->length_ms))
                    return UsageError(err, name + " " + v + ": the length must be a number of seconds");
                opt->has_length = true;
            }
        } else {
            return UsageError(err, "unknown option " + a);
        }
    }
    // Help and version need no operands, so they skip the count. The options themselves have been
    // checked by now: a wrong one is reported even when --help is given too.
    if (opt->help || opt->version) return -1;
    if (opt->info) {
        if (opt->operands.size() != 1) return UsageError(err, "--info takes exactly one project file");
        return -1;
    }
    if (opt->operands.size() != 2) return UsageError(err, "expected a project file and an output file");
    // An empty argument counts as an operand, so the count alone does not catch it.
    if (opt->operands[1].empty()) return UsageError(err, "the output file name is empty");
    return -1;
}

// Reads the project without building overviews: the renderer never draws.
bool LoadProject(const std::string& path, TRACK_DATA_CLASS* model, std::FILE* err)
{
    // Only a stat: opening a named pipe here would wait for a writer for ever.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        Fail(err, path, std::string("cannot open the project: ") + std::strerror(errno));
        return false;
    }
    // Checked before the open below, which would succeed on a folder and lead to the message about
    // a malformed file.
    if (!S_ISREG(info.st_mode)) {
        Fail(err, path, S_ISDIR(info.st_mode) ? "is a folder, not a project file" : "is not a regular file");
        return false;
    }
    // A file that cannot be opened is no malformed project: say why it cannot.
    const int probe = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // O_NONBLOCK keeps the open from waiting should the path have become a pipe since the stat.
    // The descriptor only proves that the file can be opened; ReadProject is given the path.
    if (probe < 0) {
        Fail(err, path, std::string("cannot open the project: ") + std::strerror(errno));
        return false;
    }
    ::close(probe);
    // Has to be set before ReadProject, because it is what turns the overviews off. The two view
    // scales are filled only because ReadProject asks for them, and are then dropped.
    model->display_interval_ms = 0;
    VIEW_SCALE output_view;
    VIEW_SCALE input_view;
    if (!ReadProject(path.c_str(), model, &output_view, &input_view)) {
        Fail(err, path, "not a readable project file (malformed or truncated)");
        return false;
    }
    return true;
}

// Whole milliseconds in seconds with three decimals, worked out in integers: what -l reads back.
std::string Seconds(int64_t ms)
{
    // Negating in unsigned arithmetic is defined for the lowest int64_t too, where -ms would
    // overflow. The sign is printed apart, so -1500 gives "-1.500 s" and -500 gives "-0.500 s"
    // instead of losing its sign to a whole part of 0.
    const uint64_t magnitude = ms < 0 ? 0 - static_cast<uint64_t>(ms) : static_cast<uint64_t>(ms);
    char text[48];
    std::snprintf(text, sizeof text, "%s%llu.%03u s", ms < 0 ? "-" : "", static_cast<unsigned long long>(magnitude / 1000),
                  static_cast<unsigned>(magnitude % 1000));
    return text;
}

// Any tag other than plain PCM is shown by its number, since the other fields alone would not tell
// such formats apart.
std::string FormatText(const PCM_FORMAT& f)
{
    char text[96];
    if (f.format_tag == WAVE_FORMAT_PCM) {
        std::snprintf(text, sizeof text, "PCM %u Hz, %u ch, %u bit", static_cast<unsigned>(f.sample_rate),
                      static_cast<unsigned>(f.channels), static_cast<unsigned>(f.bits_per_sample));
    } else {
        std::snprintf(text, sizeof text, "format tag %u, %u Hz, %u ch, %u bit",
                      static_cast<unsigned>(f.format_tag), static_cast<unsigned>(f.sample_rate),
                      static_cast<unsigned>(f.channels), static_cast<unsigned>(f.bits_per_sample));
    }
    return text;
}

// Lists the points as "(0, 100%) (500, 50%)". The count comes from the model and is limited to 0
// up to CURVE_MAX_POINTS before it is used as a bound, so a wrong one cannot read outside the
// array.
std::string CurveText(const VOLUME_CURVE& curve)
{
    std::string text;
    const int32_t count = std::min(std::max(curve.count, 0), CURVE_MAX_POINTS);
    for (int32_t i = 0; i < count; ++i) {
        char point[40];
        std::snprintf(point, sizeof point, "%s(%d, %d%%)", i ? " " : "", static_cast<int>(curve.points[i].pos),
                      static_cast<int>(curve.points[i].level));
        text += point;
    }
    // Shows the stored count when it had to be limited, so a damaged curve is visible: a count of
    // -1 prints no points but " [count -1]".
    if (curve.count != count) text += " [count " + std::to_string(curve.count) + "]";
    return text.empty() ? "(no points)" : text;
}

// True for a track with nothing to report: no clips, both volumes exactly 1.0, no swap and no
// mute. PrintInfo leaves such tracks out of its list but still counts them in the total.
bool IsDefaultTrack(const TRACK_ENTRY& track)
{
    return track.clips.empty() && track.volume[0] == 1.0 && track.volume[1] == 1.0 && !track.swap &&
           !track.mute;
}

// Describes the model as loaded, without opening the sources. Rows, tracks and clips are numbered
// from 0 by their index, so the source number of a clip is the row number in the list above it.
void PrintInfo(const std::string& path, const TRACK_DATA_CLASS& model, std::FILE* out)
{
    std::fprintf(out, "Project %s\n", path.c_str());
    int32_t used = 0;
    for (const WAVE_ENTRY& slot : model.sources) used += slot.path.empty() ? 0 : 1;
    std::fprintf(out, "Sources: %d of %d slots in use\n", static_cast<int>(used), static_cast<int>(model.source_count()));
    for (int32_t i = 0; i < model.source_count(); ++i) {
        const WAVE_ENTRY& slot = model.sources[i];
        if (slot.path.empty()) continue;
        std::fprintf(out, "  row %d: %s\n    %s, %d frames, %s\n", static_cast<int>(i), slot.path.c_str(),
                     FormatText(slot.format).c_str(), static_cast<int>(slot.frame_count),
                     Seconds(slot.length_ms).c_str());
    }
    std::fprintf(out, "Master volume: %.6g / %.6g\n", model.master_volume[0], model.master_volume[1]);
    int32_t clip_total = 0;
    for (const TRACK_ENTRY& track : model.tracks) clip_total += track.clip_count();
    std::fprintf(out, "Tracks: %d, clips: %d\n", static_cast<int>(model.track_count()), static_cast<int>(clip_total));
    for (int32_t t = 0; t < model.track_count(); ++t) {
        const TRACK_ENTRY& track = model.tracks[t];
        if (IsDefaultTrack(track)) continue;
        std::fprintf(out, "  track %d: volume %.6g / %.6g%s%s, %d clip%s\n", static_cast<int>(t), track.volume[0],
                     track.volume[1], track.swap ? ", swap" : "", track.mute ? ", mute" : "",
                     static_cast<int>(track.clip_count()), track.clip_count() == 1 ? "" : "s");
        for (int32_t c = 0; c < track.clip_count(); ++c) {
            const CLIP_ENTRY& clip = track.clips[c];
            // A clip may name a slot that does not exist. It is still listed, marked as such, but
            // the number must not be used as an index.
            const bool valid = clip.source >= 0 && clip.source < model.source_count();
            std::fprintf(out, "    clip %d: at %d ms (%s), source %d%s, first frame %d, length %u frames",
                         static_cast<int>(c), static_cast<int>(clip.pos_ms), Seconds(clip.pos_ms).c_str(),
                         static_cast<int>(clip.source), valid ? "" : " (no such slot)",
                         static_cast<int>(clip.first_frame), static_cast<unsigned>(clip.length));
            // Frames turn into time only through the source's rate, so without a valid slot and a
            // rate above zero the duration is left out. The test on valid comes first because it
            // guards the index.
            if (valid && model.sources[clip.source].format.sample_rate > 0) {
                std::fprintf(out, " (%s)",
                             Seconds(SamplesToMs(clip.length, model.sources[clip.source].format.sample_rate)).c_str());
            }
            std::fprintf(out, "\n      envelope ch0: %s\n      envelope ch1: %s\n", CurveText(clip.curve[0]).c_str(),
                         CurveText(clip.curve[1]).c_str());
        }
    }
    // The same value Render takes as the length when -l is absent, so --info shows how long the
    // default output would be.
    std::fprintf(out, "End of the latest clip: %d ms (%s)\n", static_cast<int>(ProjectEndMs(model)),
                 Seconds(ProjectEndMs(model)).c_str());
}

// The rates and defaults in this text are written out by hand; a change to SAMPLE_RATES,
// DEFAULT_RATE or the defaults in OPTIONS has to be repeated here.
void PrintHelp(std::FILE* out)
{
    std::fputs(USAGE_LINES, out);
    std::fputs("\n"
               "Renders a Sonabind project (.sbp) into a PCM WAV file, or FLAC, Ogg Vorbis or MP3.\n"
               "Sources may be WAV files or any sound file libsndfile reads (FLAC, Ogg Vorbis, Opus,\n"
               "MP3, AIFF, W64, RF64, CAF...).\n"
               "\n"
               "  -r, --rate HZ         sampling rate: 8000, 11025, 12000, 16000, 22050, 24000,\n"
               "                        32000, 44100 or 48000 (default 44100)\n"
               "  -c, --channels 1|2    channels (default 2)\n"
               "  -b, --bits 8|16       bits per sample (default 16)\n"
               "  -l, --length SECONDS  length of the output; default: the end of the latest clip\n"
               "  -j, --jobs N          mix on N threads (default: as many as the work calls for,\n"
               "                        at most one per processor); the bytes are the same for\n"
               "                        every N\n"
               "  -q, --quiet           no progress bar\n"
               "  -t, --type TYPE       wav, flac, ogg (Ogg Vorbis) or mp3; default: by the output\n"
               "                        file's extension (.flac, .ogg or .oga, .mp3), else wav\n"
               "  --quality Q           Ogg Vorbis and MP3 encoder quality, 0 (smallest) to 10\n"
               "                        (best), default 5 (about 120 kbit/s at 44100 Hz\n"
               "                        stereo); both encode the 16-bit mix\n"
               "  --no-rf64             refuse a WAV output longer than a WAV file holds (4 GiB)\n"
               "                        instead of writing it as RF64\n"
               "  --resample=hq         resample clips whose source rate is not the output's with\n"
               "                        libsoxr (very high quality); --resample=nearest, the\n"
               "                        default, takes the nearest earlier source frame\n"
               "  --info                describe the project's sources, tracks and clips\n"
               "  --help                show this text\n"
               "  --version             show the version\n"
               "\n"
               "A long option's value may also follow an equals sign, as in --rate=22050.\n"
               "\n"
               "Ctrl+C stops the render; the file keeps what was rendered, silence after it.\n"
               "Exit status: 0 done, 1 failed, 2 usage error, 130 interrupted.\n",
               out);
}

// The output must never replace a source or the project itself, whatever spelling names it.
bool RefuseOutput(const std::string& output, const std::string& project, const TRACK_DATA_CLASS& model,
                  std::FILE* err)
{
    for (int32_t i = 0; i < model.source_count(); ++i) {
        const std::string& source = model.sources[i].path;
        if (source.empty()) continue;
        if (IsSameFile(source, output)) {
            Fail(err, output, "refused: it is the source file of row " + std::to_string(i));
            return true;
        }
    }
    if (IsSameFile(project, output)) {
        Fail(err, output, "refused: it is the project file");
        return true;
    }
    return false;
}

// Why a source cannot be used, for the warning; empty when it can.
std::string SourceProblem(const std::string& path)
{
    // The verdict comes from the file as it is now, not from the format stored in the project, so
    // a source that was replaced or removed since is noticed.
    const SOURCE_INFO info = JudgeSourceFile(path.c_str());
    switch (info.verdict) {
    case WAVE_READABLE: return std::string();
    case WAVE_NOT_FOUND: return "not found";
    case WAVE_CANNOT_OPEN: return "cannot be opened (not a regular file, or no permission)";
    case WAVE_DECODER_REFUSED: return "neither a WAV file nor a sound file libsndfile reads (" + info.reason + ")";
    case WAVE_UNSUPPORTED_CHANNELS: return std::to_string(info.format.channels) + " channels (1 or 2 are read)";
    case WAVE_UNSUPPORTED_RATE: return "a rate of " + std::to_string(info.format.sample_rate) + " Hz";
    case WAVE_TOO_LONG: return "more than 2147483647 frames";
    default: return "not 8-, 16-, 24- or 32-bit PCM or 32-bit float WAV";
    }
}

// Every slot whose file cannot be read, or only those that clips of unmuted tracks use.
void WarnUnreadableSources(const TRACK_DATA_CLASS& model, bool used_only, const char* consequence, std::FILE* err)
{
    // Starts with every slot marked when all are wanted, in which case the loop below changes
    // nothing; otherwise with none, and the clips of unmuted tracks mark theirs. A clip whose
    // source is out of range marks nothing.
    std::vector<bool> used(model.sources.size(), !used_only);
    for (const TRACK_ENTRY& track : model.tracks) {
        if (track.mute) continue;
        for (const CLIP_ENTRY& clip : track.clips) {
            if (clip.source >= 0 && clip.source < model.source_count()) used[clip.source] = true;
        }
    }
    for (int32_t i = 0; i < model.source_count(); ++i) {
        const WAVE_ENTRY& slot = model.sources[i];
        // An empty slot is normal when all slots are examined, but a fault when a clip uses it. In
        // that case it is reported under its row number, as there is no path to show.
        if (!used[i] || (!used_only && slot.path.empty())) continue;
        const std::string problem = SourceProblem(slot.path);
        if (problem.empty()) continue;
        Fail(err, slot.path.empty() ? "row " + std::to_string(i) : slot.path,
             "warning: " + problem + (consequence ? std::string("; ") + consequence : std::string()));
    }
}

// Why a render failed, from the errno Mixdown left.
std::string RenderFailure(int error)
{
    const std::string kept;
    switch (error) {
    // Render clears errno before the mix, so 0 means the failure left no reason behind and the
    // message can only suggest the likely ones.
    case 0: return "cannot be created or written (missing folder, no permission or disk full?)";
    case EFBIG: return "cannot be written: file too large for this process (its file-size limit)" + kept;
    case EMFILE:
    case ENFILE:
        return "cannot be rendered: too many open files for this process (see ulimit -n); nothing was written";
    case ENOMEM: return "cannot be rendered: out of memory" + kept;
    case ENOSPC: return "cannot be written: no space left on the device" + kept;
    default: return std::string("cannot be created or written: ") + std::strerror(error) + kept;
    }
}

// The steps are ordered so that whatever can be refused is refused before Mixdown is called and an
// existing output file is still untouched.
int Render(const OPTIONS& opt, std::FILE* err)
{
    const std::string& project = opt.operands[0];
    const std::string& output = opt.operands[1];
    // Declared first and so destroyed last: the handlers stay in place until the progress object
    // and the model are gone.
    INTERRUPT_GUARD guard;

    TRACK_DATA_CLASS model;
    if (!LoadProject(project, &model, err)) return EXIT_FAILURE_STATUS;
    if (RefuseOutput(output, project, model, err)) return EXIT_FAILURE_STATUS;

    const int32_t length_ms = opt.has_length ? opt.length_ms : ProjectEndMs(model);
    MIXDOWN_OPTIONS options;
    // An explicit type wins over the extension, so "-t flac out.wav" writes FLAC.
    options.output.type = opt.has_type ? opt.type : OutputTypeOfPath(output);
    options.output.quality = opt.quality;
    options.output.rf64 = opt.rf64;
    options.hq_resample = opt.hq_resample;
    PCM_FORMAT format;
    format.channels = static_cast<uint16_t>(opt.channels);
    format.sample_rate = static_cast<uint32_t>(opt.rate);
    // The lossy encoders are fed the 16-bit mix, so -b has no effect on them.
    format.bits_per_sample = static_cast<uint16_t>(IsLossy(options.output.type) ? 16 : opt.bits);
    // Tested on the final format, since the rate, channels and sample width decide how many bytes
    // a length takes. The message gives the longest length that would fit.
    if (!OutputLengthFits(format, length_ms, options.output)) {
        const bool plain = options.output.type == OUTPUT_WAV && !options.output.rf64;
        Fail(err, output, "refused: " + Seconds(length_ms) + " at this format is too long " +
                              (plain ? "for a WAV file without RF64" : "for a render") + " (at most " +
                              Seconds(LongestOutputMs(format, options.output)) + ")");
        return EXIT_FAILURE_STATUS;
    }
    // Unreadable sources are only warned about: the render goes on and they do not change the exit
    // status.
    WarnUnreadableSources(model, true, "its clips are left out", err);
    // An empty output is what was asked for, but seldom what was meant.
    bool any_clip = false;
    for (const TRACK_ENTRY& track : model.tracks) any_clip = any_clip || !track.clips.empty();
    if (!any_clip) Fail(err, project, "the project has no clips; the output holds silence only");

    // Interrupted before anything was written: nothing is made.
    if (g_interrupted.load()) {
        Fail(err, output, "interrupted before the render began; nothing was written");
        return EXIT_INTERRUPTED;
    }
    // The bar is drawn only on a terminal, so a log file does not fill up with carriage returns.
    CONSOLE_PROGRESS progress(err, !opt.quiet && isatty(fileno(err)), &model);
    errno = 0;
    const bool ok = Mixdown(&model, output.c_str(), format, length_ms, &progress, opt.jobs, options);
    // Saved at once, because the output calls in Finish may change errno before it is turned into
    // a message.
    const int error = errno;
    progress.Finish();
    // Tested before the interrupt flag, so a render that failed after Ctrl+C reports the failure
    // and not a usable partial file.
    if (!ok) {
        Fail(err, output, RenderFailure(error));
        return EXIT_FAILURE_STATUS;
    }
    if (g_interrupted.load()) {
        Fail(err, output, "interrupted; the file holds what was rendered, silence after it");
        return EXIT_INTERRUPTED;
    }
    return EXIT_OK;
}

}  // namespace

// Chooses one action, in the order help, version, info, render, so --help wins when several are
// given. ParseArgs returns -1 to go on; any other value is already the exit status, with its
// message printed.
int RunRenderCli(const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    OPTIONS opt;
    const int status = ParseArgs(args, &opt, err);
    if (status >= 0) return status;
    if (opt.help) {
        PrintHelp(out);
        return EXIT_OK;
    }
    if (opt.version) {
        std::fprintf(out, "%s %s\n", PROGRAM, SONABIND_VERSION);
        return EXIT_OK;
    }
    if (opt.info) {
        // No guard is set up here, so Ctrl+C keeps whatever effect it had before the call. Every
        // filled slot is checked, used by a clip or not, and unreadable ones still leave the
        // status at 0.
        TRACK_DATA_CLASS model;
        if (!LoadProject(opt.operands[0], &model, err)) return EXIT_FAILURE_STATUS;
        PrintInfo(opt.operands[0], model, out);
        WarnUnreadableSources(model, false, nullptr, err);
        return EXIT_OK;
    }
    return Render(opt, err);
}
