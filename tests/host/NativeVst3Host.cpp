// A host of our own written on the VST3 interfaces alone, doing with the editor what a Linux DAW
// does: its own X11 window, its own run loop for the plug-in's file descriptors and timers, an
// audio thread, a component handler that records every edit. No JUCE on this side.
//
// usage: lusk-vst3-host BUNDLE.vst3 [CYCLES]
// Prints what it checks and its figures; exits 0 when every check held, 1 otherwise.

#define INIT_CLASS_IID
#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "support/WindowManagerAtoms.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

// posix_spawnp in xdotool passes this environment on, so the child inherits the host's own
// variables, including the display it must reach.
extern char** environ;

using namespace Steinberg;

namespace
{
using Clock = std::chrono::steady_clock;

// The audio thread hands these to setupProcessing and also uses them to pace its blocks in real
// time: 512 samples at 48 kHz is about 10.7 ms per block.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// The editor's size at 100 %. The window opens at this size, and at(), chooseScale and the plot
// fractions all measure against it.
constexpr int designWidth = 1280, designHeight = 720;

// Counts the checks that failed; main returns 1 whenever this is non-zero.
int failures = 0;

void check (bool ok, const std::string& what)
{
    // Set on the first call, so the printed seconds count from the first check rather than from
    // program start.
    static const auto start = std::chrono::steady_clock::now();
    std::printf ("%6.1f s  %s %s\n", std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), ok ? "ok  " : "FAIL",
                 what.c_str());
    // Flushed at once, so a run that is killed still shows every check it reached.
    std::fflush (stdout);

    if (! ok)
        ++failures;
}

// A TUID is a 16-byte array, so equality is a byte comparison over the whole array.
bool sameIid (const TUID a, const TUID b) { return std::memcmp (a, b, sizeof (TUID)) == 0; }

/** queryInterface for the host's objects that implement one interface. */
template <typename Interface>
tresult offer (Interface* self, const TUID requested, void** obj)
{
    // Answers for FUnknown and for the single interface, and adds a reference on success as
    // queryInterface requires. Any other IID gets a null pointer and kNoInterface.
    if (sameIid (requested, FUnknown::iid) || sameIid (requested, Interface::iid))
    {
        self->addRef();
        *obj = self;
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

/** JUCE names a VST3 parameter by the hash of its ID, kept positive. */
Vst::ParamID paramIdOf (const char* id)
{
    // A rolling hash that multiplies by 31 and treats each byte as unsigned. For example, "ab"
    // gives 97 * 31 + 98 = 3105.
    std::uint32_t hash = 0;

    for (const char* c = id; *c != '\0'; ++c)
        hash = 31u * hash + static_cast<unsigned char> (*c);

    // Clearing the top bit keeps the ID positive as a signed 32-bit value; for example, 0x80000005
    // becomes 5.
    return hash & 0x7fffffffu;
}

// Reads the VmRSS line of /proc/self/status, which is in kB, and divides by 1024 to get MB. It
// returns 0 when no such line is found.
double residentMegabytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    // rfind with a start position of 0 is a prefix test: it matches only a line that begins with
    // "VmRSS:".
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stod (line.substr (6)) / 1024.0;

    return 0.0;
}

/** Reference counting shared by the host's own objects: they live on the stack or as members
    and outlive every plug-in reference to them. */
#define HOST_REFCOUNT                                    \
 uint32 PLUGIN_API addRef() override { return ++refs; }  \
 uint32 PLUGIN_API release() override { return --refs; } \
 std::atomic<uint32> refs { 1 };

//==============================================================================
class HostApplication : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API queryInterface (const TUID requested, void** obj) override { return offer<Vst::IHostApplication> (this, requested, obj); }
    // The count starts at 1, and release never deletes: reaching zero only returns zero.
    HOST_REFCOUNT

    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char* text = "lusk-vst3-host";

        // Copies the ASCII name into the UTF-16 String128 one character at a time, terminator
        // included. The name is far shorter than 128, so the loop ends on the '\0'.
        for (int i = 0; i < 128; ++i)
        {
            name[i] = static_cast<Vst::TChar> (text[i]);

            if (text[i] == '\0')
                break;
        }

        return kResultOk;
    }

    // The plug-in's parts talk to each other directly; no host messages are needed.
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
};

//==============================================================================
/** A growing block of memory as a VST3 stream, for states. */
class MemoryStream : public IBStream
{
public:
    tresult PLUGIN_API queryInterface (const TUID requested, void** obj) override { return offer<IBStream> (this, requested, obj); }
    HOST_REFCOUNT

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // Reads at most what lies after the position, and a negative request counts as 0. With 100
        // bytes and the position at 90, a request for 20 yields 10. A short read still returns
        // kResultOk; numBytesRead tells how much came.
        const auto n = static_cast<int32> (std::min<std::size_t> (static_cast<std::size_t> (std::max (numBytes, 0)), data.size() - position));
        std::memcpy (buffer, data.data() + position, static_cast<std::size_t> (n));
        position += static_cast<std::size_t> (n);

        if (numBytesRead != nullptr)
            *numBytesRead = n;

        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        // Writing past the end grows the buffer to exactly position + n. seek never moves the
        // position beyond the size, so no gap is ever left.
        const auto n = static_cast<std::size_t> (std::max (numBytes, 0));

        if (position + n > data.size())
            data.resize (position + n);

        std::memcpy (data.data() + position, buffer, n);
        position += n;

        if (numBytesWritten != nullptr)
            *numBytesWritten = static_cast<int32> (n);

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        // The base is 0 for kIBSeekSet, the position for kIBSeekCur, and the size for any other
        // mode. The result is clamped to [0, size]: with size 10, kIBSeekCur from 8 by +5 stops at
        // 10.
        const auto base = mode == kIBSeekSet ? 0 : (mode == kIBSeekCur ? static_cast<int64> (position) : static_cast<int64> (data.size()));
        position = static_cast<std::size_t> (std::clamp<int64> (base + pos, 0, static_cast<int64> (data.size())));

        if (result != nullptr)
            *result = static_cast<int64> (position);

        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        *pos = static_cast<int64> (position);
        return kResultOk;
    }

    // Needed between getState and setState or setComponentState, because writing leaves the
    // position at the end; a read from there would return nothing.
    void rewind() { position = 0; }
    std::size_t size() const { return data.size(); }

private:
    std::vector<char> data;
    std::size_t position = 0;
};

//==============================================================================
/** Parameter changes handed to the processor: one point per parameter per block. */
class ParameterChanges : public Vst::IParameterChanges
{
public:
    // A queue that always holds exactly one point at sample offset 0, so each change applies from
    // the start of its block.
    class Queue : public Vst::IParamValueQueue
    {
    public:
        tresult PLUGIN_API queryInterface (const TUID requested, void** obj) override { return offer<Vst::IParamValueQueue> (this, requested, obj); }
        HOST_REFCOUNT

        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return 1; }

        // Only index 0 exists, which matches getPointCount.
        tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& v) override
        {
            if (index != 0)
                return kResultFalse;

            sampleOffset = 0;
            v = value;
            return kResultOk;
        }

        // The plug-in may not add points to the host's input queues.
        tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

        // Filled in by takeFrom before each block.
        Vst::ParamID id = 0;
        Vst::ParamValue value = 0.0;
    };

    tresult PLUGIN_API queryInterface (const TUID requested, void** obj) override { return offer<Vst::IParameterChanges> (this, requested, obj); }
    HOST_REFCOUNT

    int32 PLUGIN_API getParameterCount() override { return count; }
    // The bound is count rather than the array size, so queues left over from an earlier, larger
    // block are never exposed.
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override { return index >= 0 && index < count ? &queues[static_cast<std::size_t> (index)] : nullptr; }
    // These are input changes only, so the plug-in gets no queue to add into.
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

    /** Takes the edits since the last block (the audio thread's only lock is this try). */
    void takeFrom (std::map<Vst::ParamID, Vst::ParamValue>& pending, std::mutex& lock)
    {
        // Reset first, so that a failed try leaves the block with no changes. The edits stay
        // pending and arrive with a later block.
        count = 0;
        // try_to_lock means the audio thread never waits on a thread that is recording an edit. If
        // the lock is busy, the edits wait a block, about 10.7 ms.
        std::unique_lock<std::mutex> held (lock, std::try_to_lock);

        if (! held.owns_lock())
            return;

        // pending is a map, so each parameter appears at most once and carries its latest value;
        // one point per parameter is therefore enough.
        for (const auto& [id, value] : pending)
        {
            if (count == static_cast<int32> (queues.size()))
                break;

            queues[static_cast<std::size_t> (count)].id = id;
            queues[static_cast<std::size_t> (count)].value = value;
            ++count;
        }

        // Once handed over, edits are not repeated in the next block.
        pending.clear();
    }

private:
    // Preallocated, so filling the queues on the audio thread allocates nothing.
    std::array<Queue, 512> queues;
    int32 count = 0;
};

//==============================================================================
/** What the plug-in tells the host about edits, with the time of each. */
class EditRecorder : public Vst::IComponentHandler
{
public:
    enum class Kind
    {
        begin,
        perform,
        end
    };

    // value is 0 for begin and end. seconds counts from the recorder's construction.
    struct Event
    {
        Kind kind;
        Vst::ParamID id;
        double value;
        double seconds;
    };

    tresult PLUGIN_API queryInterface (const TUID requested, void** obj) override { return offer<Vst::IComponentHandler> (this, requested, obj); }
    HOST_REFCOUNT

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override { return record (Kind::begin, id, 0.0); }

    // Besides recording the edit, it queues the value for the processor, the way a DAW forwards
    // it. A later value for the same ID overwrites an earlier one that has not yet been taken.
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
    {
        {
            // The same mutex guards pending against the audio thread's try in takeFrom and against
            // setFromHost.
            const std::lock_guard<std::mutex> held (pendingLock);
            pending[id] = value; // a DAW hands the edit on to the processor
        }

        return record (Kind::perform, id, value);
    }

    tresult PLUGIN_API endEdit (Vst::ParamID id) override { return record (Kind::end, id, 0.0); }
    // Accepted and otherwise ignored.
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }

    /** Empty when every perform came inside a begun gesture of its parameter and every gesture
        ended; otherwise what broke. */
    std::string fault() const
    {
        // Events are checked in order, and the first fault found is returned, with a per-parameter
        // count of open gestures. begin 5, perform 5, end 5 gives "". A lone perform 5 reports a
        // change outside begin/end. begin 5 with no end reports an edit left open. A second begin
        // on the same ID counts up and needs two ends.
        std::map<Vst::ParamID, int> open;

        for (const auto& e : events)
        {
            if (e.kind == Kind::begin)
                ++open[e.id];
            else if (e.kind == Kind::end && --open[e.id] < 0)
                return "an edit of " + std::to_string (e.id) + " ended without beginning";
            else if (e.kind == Kind::perform && open[e.id] <= 0)
                return "a change of " + std::to_string (e.id) + " outside begin/end";
        }

        for (const auto& [id, n] : open)
            if (n != 0)
                return "an edit of " + std::to_string (id) + " left open";

        return {};
    }

    // True when at least one perform of that ID was recorded since the last clear.
    bool performed (Vst::ParamID id) const
    {
        return std::any_of (events.begin(), events.end(), [id] (const Event& e) { return e.kind == Kind::perform && e.id == id; });
    }

    // Clears only the event log; edits still pending for the processor are kept.
    void clear() { events.clear(); }

    std::vector<Event> events;
    // The edits waiting for the next audio block, keyed by parameter ID.
    std::map<Vst::ParamID, Vst::ParamValue> pending;
    std::mutex pendingLock;

private:
    tresult record (Kind kind, Vst::ParamID id, double value)
    {
        events.push_back ({ kind, id, value, std::chrono::duration<double> (Clock::now() - start).count() });
        return kResultOk;
    }

    // The time origin for every Event::seconds.
    const Clock::time_point start = Clock::now();
};

//==============================================================================
/** The host's window and its run loop: the plug-in's file descriptors and timers run from the
    host's own poll, as in a DAW. */
class HostWindow : public IPlugFrame, public Linux::IRunLoop
{
public:
    // Creates a window at the design size and listens only for structure changes. XSync makes sure
    // the window exists on the server before a view is attached to it.
    explicit HostWindow (Display* d) : display (d)
    {
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, designWidth, designHeight, 0, 0, 0);
        XStoreName (display, window, "lusk-vst3-host");
        XSelectInput (display, window, StructureNotifyMask);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~HostWindow()
    {
        XDestroyWindow (display, window);
        XSync (display, False);
    }

    // One object serves both interfaces. The static_cast picks the matching base subobject, whose
    // address differs under multiple inheritance, so handing out `this` unchanged would give the
    // plug-in the wrong pointer for one of them.
    tresult PLUGIN_API queryInterface (const TUID requested, void** obj) override
    {
        if (sameIid (requested, FUnknown::iid) || sameIid (requested, IPlugFrame::iid))
        {
            addRef();
            *obj = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }

        if (sameIid (requested, Linux::IRunLoop::iid))
        {
            addRef();
            *obj = static_cast<Linux::IRunLoop*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }
    // Same scheme as HOST_REFCOUNT: starts at 1 and never deletes.
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override { return --refs; }

    // Counts each request and keeps its size for chooseScale and the content-scale check, resizes
    // the X window, then calls onSize so the plug-in learns the size it was granted.
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* size) override
    {
        if (view == nullptr || size == nullptr)
            return kInvalidArgument;

        ++resizeRequests;
        lastRequest = *size;
        // Width and height are kept at 1 or more, because X rejects a zero size with an error that
        // countXError would count.
        XResizeWindow (display, window, static_cast<unsigned> (std::max (1, size->getWidth())), static_cast<unsigned> (std::max (1, size->getHeight())));
        XSync (display, False);
        return view->onSize (size);
    }

    // Entries keep their registration order, and pump builds its poll list in the same order, so
    // fds[i] belongs to handlers[i].
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.push_back ({ handler, fd });
        return kResultOk;
    }

    // Removes every entry for that handler, whatever its descriptor.
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.first == handler; }), handlers.end());
        return kResultOk;
    }

    // The interval is at least 1 ms. last starts at now, so the first call comes one interval
    // after registration.
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        timers.push_back ({ handler, std::chrono::milliseconds (std::max<Linux::TimerInterval> (ms, 1)), Clock::now() });
        return kResultOk;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const Timer& t) { return t.handler == handler; }), timers.end());
        return kResultOk;
    }

    /** Runs the plug-in's handlers and timers from this thread for `ms`. */
    void pump (int ms)
    {
        // Runs rounds until the deadline. Each round waits at most 5 ms in poll, then serves ready
        // descriptors, drains X events and fires due timers.
        const auto end = Clock::now() + std::chrono::milliseconds (ms);

        while (Clock::now() < end)
        {
            // Rebuilt each round because handlers may have been added or removed since the last
            // one.
            std::vector<pollfd> fds;

            for (const auto& [handler, fd] : handlers)
                fds.push_back ({ fd, POLLIN, 0 });

            // The X connection goes last, so the plug-in's descriptors keep the same indices as
            // handlers, and X traffic also wakes the poll.
            fds.push_back ({ ConnectionNumber (display), POLLIN, 0 });
            // The 5 ms timeout bounds each round, so timers are looked at roughly every 5 ms even
            // when nothing is ready. Only revents is used; the return value is not.
            poll (fds.data(), fds.size(), 5);

            // A handler may unregister itself or another while it runs: work on a copy.
            const auto now = handlers;

            // stillRegistered skips a handler that an earlier callback in this round removed, so a
            // removed handler is never called.
            for (std::size_t i = 0; i < now.size() && i < fds.size(); ++i)
                if ((fds[i].revents & POLLIN) != 0 && stillRegistered (now[i].first))
                {
                    ++fdCalls;
                    now[i].first->onFDIsSet (now[i].second);
                }

            // The host has no use for its window's events, but draining them keeps the queue from
            // growing over a long run.
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
            }

            // One timestamp per round, shared by all timers.
            const auto due = Clock::now();

            // Indexes rather than iterators, with the size re-read each step and the handler
            // copied before the call, so a timer that registers or unregisters timers while it
            // runs does not leave the loop on a stale iterator.
            for (std::size_t i = 0; i < timers.size(); ++i)
                if (due - timers[i].last >= timers[i].interval)
                {
                    // The next call is one interval after this round, not after the missed
                    // deadline, so a late round never fires a burst of catch-up calls.
                    timers[i].last = due;
                    auto* handler = timers[i].handler;
                    handler->onTimer();
                }
        }
    }

    // Public so that at(), findMenu and Screenshot can reach the window directly.
    Display* display;
    ::Window window;
    // chooseScale and the content-scale check compare resizeRequests before and after, and read
    // lastRequest for the size asked for.
    int resizeRequests = 0;
    ViewRect lastRequest;
    int fdCalls = 0;
    std::size_t handlerCount() const { return handlers.size(); }

private:
    bool stillRegistered (Linux::IEventHandler* handler) const
    {
        return std::any_of (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.first == handler; });
    }

    struct Timer
    {
        Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point last;
    };

    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> handlers;
    std::vector<Timer> timers;
    std::atomic<uint32> refs { 1 };
};

//==============================================================================
/** The window's pixels, as the X server shows them. */
struct Screenshot
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    // Returns an empty 0 x 0 shot when either X call fails. variation then gives 0 and
    // differingShare gives 1.
    static Screenshot of (Display* display, ::Window window)
    {
        Screenshot shot;
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (display, window, &attributes) == 0)
            return shot;

        auto* image = XGetImage (display, window, 0, 0, static_cast<unsigned> (attributes.width), static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap);

        if (image == nullptr)
            return shot;

        shot.width = attributes.width;
        shot.height = attributes.height;
        // Row-major, so pixel (x, y) is at y * width + x.
        shot.pixels.resize (static_cast<std::size_t> (shot.width * shot.height));

        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                shot.pixels[static_cast<std::size_t> (y * shot.width + x)] = static_cast<std::uint32_t> (XGetPixel (image, x, y)) & 0xffffffu;

        XDestroyImage (image);
        return shot;
    }

    /** The standard deviation of the brightness over a region given in shares of the window. */
    double variation (double x0, double y0, double x1, double y1) const
    {
        double sum = 0.0, squares = 0.0;
        int n = 0;

        // Region fractions scale with the window: x0 = 0.5 in a 1280-wide shot starts at column
        // 640.
        for (int y = static_cast<int> (y0 * height); y < static_cast<int> (y1 * height); y += 2)
            for (int x = static_cast<int> (x0 * width); x < static_cast<int> (x1 * width); x += 2)
            {
                const auto p = pixels[static_cast<std::size_t> (y * width + x)];
                const double level = ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff);
                sum += level;
                squares += level * level;
                ++n;
            }

        if (n == 0)
            return 0.0;

        const double mean = sum / n;
        return std::sqrt (std::max (0.0, squares / n - mean * mean));
    }

    /** The share of pixels that differ noticeably from another shot of the same size, inside
        a region given as fractions of the window. */
    double differingShare (const Screenshot& other, double x0, double y0, double x1, double y1) const
    {
        // Shots of different sizes, or an empty one, count as entirely different.
        if (other.width != width || other.height != height || pixels.empty())
            return 1.0;

        int differing = 0, n = 0;
        const auto channel = [] (std::uint32_t p, int shift) { return static_cast<int> ((p >> shift) & 0xff); };

        for (int y = static_cast<int> (y0 * height); y < static_cast<int> (y1 * height); ++y)
            for (int x = static_cast<int> (x0 * width); x < static_cast<int> (x1 * width); ++x)
            {
                const auto a = pixels[static_cast<std::size_t> (y * width + x)], b = other.pixels[static_cast<std::size_t> (y * width + x)];
                ++n;

                // A pixel differs when any channel moves by more than 24 of 255: (100,100,100)
                // against (120,100,100) does not, against (130,100,100) it does.
                if (std::abs (channel (a, 16) - channel (b, 16)) > 24 || std::abs (channel (a, 8) - channel (b, 8)) > 24
                    || std::abs (channel (a, 0) - channel (b, 0)) > 24)
                    ++differing;
            }

        return n == 0 ? 0.0 : static_cast<double> (differing) / static_cast<double> (n);
    }
};
} // namespace

namespace
{
//==============================================================================
/** The plug-in as a DAW holds it: component, processor and controller, connected, processing
    noise on the host's audio thread. */
class LoadedPlugin
{
public:
    // Derives the library from the bundle path: "/x/Foo.vst3" gives
    // "/x/Foo.vst3/Contents/x86_64-linux/Foo.so". Each early return leaves ready false, which main
    // checks before doing anything else.
    explicit LoadedPlugin (const std::string& bundle)
    {
        const auto slash = bundle.find_last_of ('/');
        auto stem = bundle.substr (slash == std::string::npos ? 0 : slash + 1);
        stem = stem.substr (0, stem.rfind (".vst3"));
        const auto library = bundle + "/Contents/x86_64-linux/" + stem + ".so";

        // RTLD_NOW resolves every symbol at load time, so unresolved symbols fail here rather than
        // midway through a test.
        module = dlopen (library.c_str(), RTLD_NOW | RTLD_LOCAL);

        if (module == nullptr)
        {
            std::printf ("cannot load %s: %s\n", library.c_str(), dlerror());
            return;
        }

        using ModuleEntry = bool (*) (void*);
        using GetFactory = IPluginFactory* (*) ();

        // A VST3 module on Linux must be entered with its handle before its factory is used.
        if (auto entry = reinterpret_cast<ModuleEntry> (dlsym (module, "ModuleEntry")); entry == nullptr || ! entry (module))
            return;

        // Lets the destructor call ModuleExit only after a successful ModuleEntry.
        entered = true;
        const auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
        factory = getFactory != nullptr ? getFactory() : nullptr;

        if (factory == nullptr)
            return;

        // Takes the first class in the audio effect category.
        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info;

            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            {
                factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
                break;
            }
        }

        if (component == nullptr || component->initialize (&hostApplication) != kResultOk)
            return;

        component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));

        // A separate controller when the plug-in names one, else the component is its own.
        TUID controllerId {};
        const TUID none {};

        if (component->getControllerClassId (controllerId) == kResultOk && ! sameIid (controllerId, none))
        {
            // Set before creation, so the destructor knows the host initialised this controller
            // itself and must terminate it.
            separateController = true;

            if (factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) == kResultOk)
                controller->initialize (&hostApplication);
        }
        else
        {
            component->queryInterface (Vst::IEditController::iid, reinterpret_cast<void**> (&controller));
        }

        if (controller == nullptr || processor == nullptr)
            return;

        if (separateController)
        {
            // Connected in both directions so component and controller can message each other. The
            // destructor disconnects both before releasing them.
            component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint));
            controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint));

            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                componentPoint->connect (controllerPoint);
                controllerPoint->connect (componentPoint);
            }
        }

        // From here on every begin, perform and end the controller sends reaches the recorder.
        controller->setComponentHandler (&recorder);
        MemoryStream state;
        component->getState (&state);
        state.rewind();
        // The controller starts from the component's state. The rewind is needed because getState
        // left the stream at its end.
        controller->setComponentState (&state);

        // Realtime mode, 32-bit samples, 512-sample maximum block, 48 kHz.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        processor->setupProcessing (setup);
        // One stereo input bus and one stereo output bus.
        processor->setBusArrangements (&stereo, 1, &stereo, 1);
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        // Setup and buses come before setActive, which comes before setProcessing. The audio
        // thread starts only after all of these, so process is never called on an unprepared
        // processor.
        component->setActive (true);
        processor->setProcessing (true);
        audio = std::thread ([this] { runAudio(); });
        // Set last, so a half-built plug-in is never reported as ready.
        ready = true;
    }

    ~LoadedPlugin()
    {
        // The audio thread is stopped and joined first, so process never runs while the plug-in is
        // being taken apart.
        running = false;

        if (audio.joinable())
            audio.join();

        if (processor != nullptr)
            processor->setProcessing (false);

        // setActive(true) was reached only when ready is true.
        if (component != nullptr && ready)
            component->setActive (false);

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        // These three came from queryInterface, each holding a reference of its own.
        for (FUnknown* p : { static_cast<FUnknown*> (componentPoint), static_cast<FUnknown*> (controllerPoint), static_cast<FUnknown*> (processor) })
            if (p != nullptr)
                p->release();

        // The component first, while the host's thread is still the plug-in's message thread:
        // the controller's end hands that role back to the plug-in's own thread.
        if (component != nullptr)
            component->terminate();

        if (controller != nullptr)
        {
            // Detached before release, so the plug-in stops calling into the recorder.
            controller->setComponentHandler (nullptr);

            // A combined controller is the component itself, already terminated just above.
            if (separateController)
                controller->terminate();
        }

        if (component != nullptr)
            component->release();

        if (controller != nullptr)
            controller->release();

        if (factory != nullptr)
            factory->release();

        // ModuleExit runs only if ModuleEntry succeeded, and after the factory's release. dlclose
        // comes last of all.
        if (entered)
            if (auto exit = reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit")))
                exit();

        if (module != nullptr)
            dlclose (module);
    }

    /** A host-side change: to the controller, and on to the processor at the next block. */
    void setFromHost (Vst::ParamID id, double normalised)
    {
        // The controller takes the value first, so the editor sees it; the processor gets it at
        // the next block. This path never calls record, so host changes do not appear in the
        // recorder's events or in fault().
        controller->setParamNormalized (id, normalised);
        const std::lock_guard<std::mutex> held (recorder.pendingLock);
        recorder.pending[id] = normalised;
    }

    bool ready = false;
    Vst::IEditController* controller = nullptr;
    Vst::IComponent* component = nullptr;
    // Edits from the plug-in and edits from setFromHost meet in its pending map.
    EditRecorder recorder;
    // Read by main after the cycles as proof that audio ran throughout.
    std::atomic<int> blocksProcessed { 0 };
    std::atomic<bool> silent { false }; // so that the spectrum settles and a picture holds still

private:
    // Buffers, bus descriptions and ProcessData are built once and reused for every block, so the
    // loop itself allocates nothing.
    void runAudio()
    {
        std::vector<float> in[2] { std::vector<float> (blockSize), std::vector<float> (blockSize) };
        std::vector<float> out[2] { std::vector<float> (blockSize), std::vector<float> (blockSize) };
        float* inputs[2] { in[0].data(), in[1].data() };
        float* outputs[2] { out[0].data(), out[1].data() };
        Vst::AudioBusBuffers inBus, outBus;
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channelBuffers32 = inputs;
        outBus.channelBuffers32 = outputs;

        // Only the rate and the running sample position are set; everything else stays zero.
        Vst::ProcessContext context {};
        context.sampleRate = sampleRate;
        ParameterChanges changes;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &changes;
        data.processContext = &context;

        // A fixed seed, so the noise is the same on every run.
        std::minstd_rand random (7);
        std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
        // 1.0e6 * 512 / 48000 = 10666.67, truncated to 10666 µs.
        const auto period = std::chrono::microseconds (static_cast<long long> (1.0e6 * blockSize / sampleRate));
        auto next = Clock::now();

        while (running.load())
        {
            for (auto& channel : in)
                for (auto& sample : channel)
                    sample = silent.load() ? 0.0f : noise (random);

            // Changes are taken before process, so they apply from this block.
            changes.takeFrom (recorder.pending, recorder.pendingLock);
            processor->process (data);
            context.projectTimeSamples += blockSize;
            ++blocksProcessed;
            // An absolute schedule: a late block shortens the next sleep rather than letting the
            // drift add up.
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    void* module = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    bool separateController = false;
    HostApplication hostApplication;
    std::atomic<bool> running { true };
    std::thread audio;
};

//==============================================================================
int xErrors = 0;

// Returning 0 lets the program continue instead of exiting as the default handler does. Every
// error is counted, only the first three are printed, and the last check requires a count of zero.
int countXError (Display*, XErrorEvent* error)
{
    if (++xErrors <= 3)
        std::printf ("X error %d on request %d.%d\n", error->error_code, error->request_code, error->minor_code);

    return 0;
}

/** Runs xdotool while the host's loop keeps the plug-in alive. */
bool xdotool (HostWindow& window, const std::vector<std::string>& arguments)
{
    std::vector<std::string> all { "xdotool" };
    all.insert (all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;

    for (auto& a : all)
        argv.push_back (a.data());

    argv.push_back (nullptr);
    pid_t pid = 0;

    // posix_spawnp searches PATH; if spawning fails, the step fails.
    if (posix_spawnp (&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return false;

    int status = 0;

    // Polls for the child with WNOHANG and pumps 10 ms between tries. A blocking waitpid would
    // freeze the plug-in's run loop for the whole command.
    while (waitpid (pid, &status, WNOHANG) == 0)
        window.pump (10);

    // A further 150 ms, so the plug-in has reacted to the input before the caller looks.
    window.pump (150);
    // True only for a normal exit with status 0.
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

/** A point of the editor's 1280 x 720 design on the screen, at the window's current size. */
std::vector<std::string> at (HostWindow& window, double x, double y)
{
    // The scale is the current width over 1280. At 150 % (1920 wide), design point (100, 50)
    // becomes window point (150, 75), then root coordinates for xdotool's absolute mousemove.
    XWindowAttributes attributes {};
    XGetWindowAttributes (window.display, window.window, &attributes);
    const double scale = attributes.width / static_cast<double> (designWidth);
    int rx = 0, ry = 0;
    ::Window child {};
    XTranslateCoordinates (window.display, window.window, DefaultRootWindow (window.display), static_cast<int> (std::lround (x * scale)),
                           static_cast<int> (std::lround (y * scale)), &rx, &ry, &child);
    return { "mousemove", std::to_string (rx), std::to_string (ry) };
}

// Joins argument lists, so a move and a click go out as one xdotool command.
std::vector<std::string> operator+ (std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

/** The topmost override-redirect window on the screen that is not the host's: an open menu. */
bool findMenu (Display* display, ::Window own, XWindowAttributes& menu)
{
    ::Window root {}, parent {}, *children = nullptr;
    unsigned int count = 0;

    // XQueryTree lists children bottom to top in stacking order, so walking from the end finds the
    // topmost match first.
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return false;

    bool found = false;

    for (unsigned int i = count; i-- > 0 && ! found;)
    {
        XWindowAttributes attributes {};

        // Windows of 20 x 40 or smaller are skipped even when override-redirect and viewable.
        if (children[i] != own && XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.override_redirect
            && attributes.map_state == IsViewable && attributes.width > 20 && attributes.height > 40)
        {
            menu = attributes;
            found = true;
        }
    }

    // The list from XQueryTree is Xlib's to free.
    if (children != nullptr)
        XFree (children);

    return found;
}

// The design's places (1280 x 720): the plot as painted, the scale button, GAIN, RESET, the header.
constexpr double plotLeft = 63.0, plotTop = 62.0, plotWidth = 1154.0, plotHeight = 427.0;
constexpr double scaleButtonX = 1181.0, scaleButtonY = 698.0;
constexpr double gainKnobX = 574.0, gainKnobY = 617.0;
constexpr double resetX = 1069.0, resetY = 642.0;
constexpr double headerX = 640.0, headerY = 26.0; // nothing to press there
constexpr int scaleMenuItems = 6;                 // 75, 100, 125, 150, 175 and 200 %

// The band index steps frequency by 2^(1/12), so band 12 has twice band 0's frequency. The log of
// that frequency is mapped across the plot's width.
double bandX (int band) { return plotLeft + plotWidth * (std::log10 (20.601722 * std::pow (2.0, band / 12.0)) - 1.30103) / 3.04139; }
// 0 dB lands at 62 + 427 * 0.5 = 275.5, +12 dB at the plot's top (62) and -12 dB at its bottom
// (489).
double dbY (double db) { return plotTop + plotHeight * (0.5 - db / 24.0); }

/** Chooses a scale from the editor's own scale menu with real clicks; true when the plug-in
    asked the host for the matching size. */
bool chooseScale (HostWindow& window, int percent)
{
    const int before = window.resizeRequests;

    // Moves to the scale button, then clicks there as a separate command.
    if (! xdotool (window, at (window, scaleButtonX, scaleButtonY)) || ! xdotool (window, { "click", "1" }))
        return false;

    XWindowAttributes menu {};

    // Waits up to 150 * 20 ms = 3 s for the menu to appear.
    for (int attempt = 0; attempt < 150 && ! findMenu (window.display, window.window, menu); ++attempt)
        window.pump (20);

    // menu was zero-initialised, so width 0 means no menu was found.
    if (menu.width == 0)
        return false;

    // JUCE's menus ignore a click in their first quarter second, and notice the button
    // by polling it: a hand's pace, not a script's.
    const int item = (percent - 75) / 25;
    const int x = menu.x + menu.width / 2;
    const int y = menu.y + static_cast<int> ((item + 0.5) * menu.height / scaleMenuItems);
    window.pump (300);

    // Approaches the item from the left in three moves, so the menu's polling sees the pointer
    // arrive.
    for (int dx : { -12, -6, 0 })
        if (! xdotool (window, { "mousemove", std::to_string (x + dx), std::to_string (y) }))
            return false;

    // One press, as a hand gives it: the plug-in must see it although its menu polls the pointer.
    if (! xdotool (window, { "mousedown", "1" }) || ! xdotool (window, { "mouseup", "1" }))
        return false;

    // Waits up to 50 * 20 ms = 1 s for the resize request.
    for (int attempt = 0; attempt < 50 && window.resizeRequests == before; ++attempt)
        window.pump (20);

    window.pump (400); // the editor redraws at its new size
    // 150 % asks for 1920 x 1080 and 75 % for 960 x 540; the 2-pixel tolerance allows for
    // rounding.
    const int width = designWidth * percent / 100, height = designHeight * percent / 100;
    return window.resizeRequests > before && std::abs (window.lastRequest.getWidth() - width) <= 2 && std::abs (window.lastRequest.getHeight() - height) <= 2;
}

// Measures inside the plot, inset 40 design pixels from each side and 20 from top and bottom.
// Fractions keep the region right at any window size.
double plotVariation (HostWindow& window)
{
    const auto shot = Screenshot::of (window.display, window.window);
    return shot.variation ((plotLeft + 40.0) / designWidth, (plotTop + 20.0) / designHeight, (plotLeft + plotWidth - 40.0) / designWidth,
                           (plotTop + plotHeight - 20.0) / designHeight);
}
} // namespace

//==============================================================================
int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: lusk-vst3-host BUNDLE.vst3 [CYCLES]\n");
        return 2;
    }

    // Defaults to 20 cycles. A non-numeric or non-positive argument gives 1.
    const int cycles = argc > 2 ? std::max (1, std::atoi (argv[2])) : 20;
    // Line buffering prints each line as it is written.
    std::setvbuf (stdout, nullptr, _IOLBF, 0); // each line as it comes, for a test that is killed

    // A user who has been through the first-run tour: it would cover the editor and take the clicks.
    const char* configHome = std::getenv ("XDG_CONFIG_HOME");
    const char* home = std::getenv ("HOME");
    // XDG_CONFIG_HOME when set and non-empty, otherwise $HOME/.config, and ./.config when HOME is
    // unset too.
    const std::string config = configHome != nullptr && *configHome != '\0' ? configHome : std::string (home != nullptr ? home : ".") + "/.config";
    std::system (("mkdir -p '" + config + "/dazaze'").c_str());
    std::ofstream (config + "/dazaze/tutorial.seen") << "seen";
    // XInitThreads must precede every other Xlib call for Xlib to be used from more than one
    // thread.
    XInitThreads();
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "lusk-vst3-host: no display\n");
        return 2;
    }

    // Replaces the default handler, which would end the program on the first error.
    XSetErrorHandler (countXError);

    // With only_if_exists set to False, each name is created on the server if it does not already
    // exist.
    for (const char* name : WindowManagerAtoms::names)
        XInternAtom (display, name, False);

    XSync (display, False);

    {
        // Scoped so the plug-in is torn down before the X-error check and XCloseDisplay.
        LoadedPlugin plugin (argv[1]);
        check (plugin.ready, "the bundle loads; component and controller initialise, connect and process");

        if (! plugin.ready)
            return 1;

        // One host window for every cycle; each cycle makes, attaches and releases a new view in
        // it.
        HostWindow window (display);
        std::vector<double> cycleSeconds;
        double rssFirst = 0.0, rssLast = 0.0;

        for (int cycle = 1; cycle <= cycles; ++cycle)
        {
            const auto started = Clock::now();
            const bool first = cycle == 1;
            auto* view = plugin.controller->createView (Vst::ViewType::kEditor);

            if (view == nullptr)
            {
                check (false, "the controller creates its view");
                break;
            }

            // Support is recorded, but the attach is tried either way.
            const bool x11 = view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) == kResultTrue;
            view->setFrame (&window);
            ViewRect size;
            view->getSize (&size);
            // The window takes the view's own size before the attach.
            XResizeWindow (display, window.window, static_cast<unsigned> (size.getWidth()), static_cast<unsigned> (size.getHeight()));
            XSync (display, False);
            const bool attached = view->attached (reinterpret_cast<void*> (window.window), kPlatformTypeX11EmbedWindowID) == kResultOk;
            // Two seconds for the editor to open and paint.
            window.pump (2000);

            // JUCE still holds the button the closed view never saw released, so it would take
            // the next press as the end of that drag: one click on the bare header settles it.
            if (cycle == 2)
                xdotool (window, at (window, headerX, headerY) + std::vector<std::string> { "click", "1" });

            // Measured at the starting scale, before any rescaling.
            const double drawn = plotVariation (window);
            // Short-circuits: 75 % is tried only after 150 % succeeded.
            const bool scaled = chooseScale (window, 150) && chooseScale (window, 75);

            // The host's own density: content scale 2 on top of the chosen 75 %.
            bool dense = false;
            IPlugViewContentScaleSupport* contentScale = nullptr;

            if (view->queryInterface (IPlugViewContentScaleSupport::iid, reinterpret_cast<void**> (&contentScale)) == kResultOk && contentScale != nullptr)
            {
                const int before = window.resizeRequests;
                contentScale->setContentScaleFactor (2.0f);
                window.pump (400);
                // Twice 75 % of 1280 is 1920 wide. The plot must also still show variation at that
                // density.
                dense = window.resizeRequests > before && std::abs (window.lastRequest.getWidth() - 1920) <= 2 && plotVariation (window) > 8.0;
                // Back to 1, which shrinks the window to 960 again before 100 % is restored.
                contentScale->setContentScaleFactor (1.0f);
                window.pump (200);
                contentScale->release();
            }

            const bool restored = chooseScale (window, 100);

            // The first and last cycles report every check. Cycles in between add one failing line
            // only when something broke, which keeps the output short.
            if (first || cycle == cycles)
            {
                check (x11, "the view supports X11EmbedWindowID (cycle " + std::to_string (cycle) + ")");
                check (attached, "the view attaches to the host's window (cycle " + std::to_string (cycle) + ")");
                check (drawn > 8.0, "the graph is drawn in the host's window (cycle " + std::to_string (cycle) + ")");
                check (scaled, "150 % and 75 % from the editor's scale menu resize the host's window (cycle " + std::to_string (cycle) + ")");
                check (dense, "content scale 2 redraws the editor at twice the size (cycle " + std::to_string (cycle) + ")");
                check (restored, "100 % again (cycle " + std::to_string (cycle) + ")");
            }
            else if (! (x11 && attached && drawn > 8.0 && scaled && dense && restored))
            {
                check (false, "cycle " + std::to_string (cycle) + " as the first");
            }

            if (first)
            {
                // Every kind of edit arrives as begin, perform..., end for its parameter.
                const auto gesture = [&] (const std::string& what, const char* id, const std::function<void()>& act) {
                    plugin.recorder.clear();
                    act();
                    window.pump (700); // a knob's gesture ends once it has rested
                    const auto fault = plugin.recorder.fault();
                    // Passes only when the gestures balanced and at least one perform of the named
                    // parameter arrived.
                    check (fault.empty() && plugin.recorder.performed (paramIdOf (id)), what + (fault.empty() ? "" : ": " + fault));
                };

                // Presses at band 60 on the 0 dB line and drags up to 4 dB, passing 2 dB on the
                // way.
                gesture ("a drag on the graph reaches the host as one balanced edit of band60", "band60", [&] {
                    xdotool (window, at (window, bandX (60), dbY (0.0)) + std::vector<std::string> { "mousedown", "1" });
                    xdotool (window, at (window, bandX (60), dbY (2.0)));
                    xdotool (window, at (window, bandX (60), dbY (4.0)) + std::vector<std::string> { "mouseup", "1" });
                });
                // Drags the knob 30 design pixels upward. It expects band60, which the preceding
                // drag left selected.
                gesture ("a GAIN turn edits the selected band inside begin/end", "band60", [&] {
                    xdotool (window, at (window, gainKnobX, gainKnobY) + std::vector<std::string> { "mousedown", "1" });
                    xdotool (window, at (window, gainKnobX, gainKnobY - 30.0));
                    xdotool (window, { "mouseup", "1" });
                });
                gesture ("RESET writes every band inside begin/end", "band60", [&] {
                    xdotool (window, at (window, resetX, resetY) + std::vector<std::string> { "click", "1" });
                });
                // The right click opens the radial menu at band 80. angle = 5.5π/4 − π/2 = 3.5π/4,
                // about 157.5°, so the click lands about 50.8 design pixels left of the centre and
                // 21.0 below it (y grows downward).
                gesture ("a type from the radial menu arrives inside begin/end", "bandType80", [&] {
                    xdotool (window, at (window, bandX (80), dbY (0.0)) + std::vector<std::string> { "click", "3" });
                    const double angle = 5.5 * M_PI / 4.0 - M_PI / 2.0; // Notch's segment
                    xdotool (window, at (window, bandX (80) + 55.0 * std::cos (angle), dbY (0.0) + 55.0 * std::sin (angle)) + std::vector<std::string> { "click", "1" });
                });

                // Host automation while the view is open moves the selected band's GAIN knob
                // and the curve. Silence first, so that only the change moves the picture.
                plugin.silent = true;
                // 90 / 120 is the normalised value the knob check relies on to make band 90 the
                // selected band.
                plugin.setFromHost (paramIdOf ("selectedBand"), 90.0 / 120.0);
                // 2.5 s of silence so the picture settles before the first shot.
                window.pump (2500);
                const auto before = Screenshot::of (display, window.window);
                window.pump (300);
                // Two shots taken 300 ms apart with no change between them. Their difference is
                // the baseline that must stay near zero.
                const auto still = Screenshot::of (display, window.window);
                // (9 + 12) / 24 = 0.875.
                plugin.setFromHost (paramIdOf ("band90"), (9.0 + 12.0) / 24.0);
                window.pump (600);
                const auto after = Screenshot::of (display, window.window);
                const auto plot = [] (const Screenshot& a, const Screenshot& b) { return a.differingShare (b, plotLeft / designWidth, plotTop / designHeight, (plotLeft + plotWidth) / designWidth, (plotTop + plotHeight) / designHeight); };
                const auto knob = [] (const Screenshot& a, const Screenshot& b) { return a.differingShare (b, (gainKnobX - 50.0) / designWidth, (gainKnobY - 50.0) / designHeight, (gainKnobX + 50.0) / designWidth, (gainKnobY + 70.0) / designHeight); };
                std::printf ("  host change: plot %.4f (still %.4f), GAIN knob %.4f (still %.4f)\n", plot (after, before), plot (still, before), knob (after, before), knob (still, before));
                // The baseline must differ in under 0.1 % of the plot's pixels, and the change in
                // over 0.5 %.
                check (plot (still, before) < 0.001 && plot (after, before) > 0.005, "a host-side change of band90 moves the curve");
                // The knob region is 100 x 120 design pixels around GAIN; the change must move
                // over 2 % of it.
                check (knob (still, before) < 0.001 && knob (after, before) > 0.02, "a host-side change of the selected band moves the GAIN knob");
                plugin.silent = false;

                // The state round-trips every parameter exactly: the controller first takes the
                // component's state (the editor set the mode on opening), then its values are
                // changed and the saved state brought back.
                MemoryStream current;
                // Syncs the controller to the component before the snapshot, so the comparison
                // starts from values the component actually holds.
                plugin.component->getState (&current);
                current.rewind();
                plugin.controller->setComponentState (&current);
                std::vector<std::pair<Vst::ParamID, double>> values;

                for (int32 i = 0; i < plugin.controller->getParameterCount(); ++i)
                {
                    Vst::ParameterInfo info {};
                    plugin.controller->getParameterInfo (i, info);
                    values.push_back ({ info.id, plugin.controller->getParamNormalized (info.id) });
                }

                MemoryStream saved;
                // Saved after the snapshot. The two changes that follow must vanish once it is
                // restored.
                plugin.component->getState (&saved);
                plugin.setFromHost (paramIdOf ("band30"), 0.9);
                plugin.setFromHost (paramIdOf ("bandQ30"), 0.2);
                // 200 ms is about 18 blocks, enough for both changes to reach the processor.
                window.pump (200);
                saved.rewind();
                // Component first, then controller, with a rewind before each, because every read
                // leaves the stream at its end.
                plugin.component->setState (&saved);
                saved.rewind();
                plugin.controller->setComponentState (&saved);
                window.pump (200);
                int differing = 0;

                // Compared with != on purpose: the round trip must be exact, not merely close.
                for (const auto& [id, value] : values)
                    if (plugin.controller->getParamNormalized (id) != value)
                    {
                        ++differing;
                        Vst::ParameterInfo info {};

                        // Finds the parameter's info by ID, only to print its title.
                        for (int32 i = 0; i < plugin.controller->getParameterCount(); ++i)
                            if (plugin.controller->getParameterInfo (i, info) == kResultOk && info.id == id)
                                break;

                        std::string title;

                        // Keeps the low byte of each UTF-16 character, which is enough for ASCII
                        // titles.
                        for (int c = 0; c < 128 && info.title[c] != 0; ++c)
                            title += static_cast<char> (info.title[c]);

                        std::printf ("  differs: %s (%u): %.9f, was %.9f\n", title.c_str(), id, plugin.controller->getParamNormalized (id), value);
                    }

                check (! values.empty() && differing == 0, "getState / setState bring back all " + std::to_string (values.size()) + " parameters exactly ("
                                                               + std::to_string (differing) + " differ)");

                // Detached in the middle of a drag: nothing stays open in the host.
                plugin.recorder.clear();
                // Starts a drag on band 70 and leaves the button down. The view is removed below
                // while the drag is still in progress.
                xdotool (window, at (window, bandX (70), dbY (0.0)) + std::vector<std::string> { "mousedown", "1" });
                xdotool (window, at (window, bandX (70), dbY (3.0)));
            }

            // Removed, then unframed, then released, in that order.
            view->removed();
            view->setFrame (nullptr);
            view->release();
            window.pump (100);

            if (first)
            {
                // The button is let go only after detaching. The log must still balance, so the
                // editor's teardown must have closed its own gesture.
                xdotool (window, { "mouseup", "1" });
                const auto fault = plugin.recorder.fault();
                check (fault.empty(), "a view detached mid-drag leaves no edit open" + (fault.empty() ? std::string() : ": " + fault));
                // Taken after the first cycle, so one-off allocations from the first opening are
                // in the baseline.
                rssFirst = residentMegabytes();
            }

            rssLast = residentMegabytes();
            cycleSeconds.push_back (std::chrono::duration<double> (Clock::now() - started).count());
        }

        check (plugin.blocksProcessed.load() > 0, "audio ran throughout (" + std::to_string (plugin.blocksProcessed.load()) + " blocks)");
        double total = 0.0;

        for (double s : cycleSeconds)
            total += s;

        std::printf ("figures: %d cycles, %.2f s per cycle, resident %.1f MB after cycle 1, %.1f MB after cycle %d\n", static_cast<int> (cycleSeconds.size()),
                     cycleSeconds.empty() ? 0.0 : total / static_cast<double> (cycleSeconds.size()), rssFirst, rssLast, static_cast<int> (cycleSeconds.size()));
        // With 200 MB after cycle 1, the last cycle may reach 200 + 30 + 20 = 250 MB.
        check (rssLast - rssFirst < 0.15 * rssFirst + 20.0, "resident memory stays flat across the cycles");
    }

    // Flushes the last requests so any errors they cause are counted before the check.
    XSync (display, False);
    check (xErrors == 0, "no X errors on the host's connection (" + std::to_string (xErrors) + ")");
    XCloseDisplay (display);
    return failures == 0 ? 0 : 1;
}
