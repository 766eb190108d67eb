#include "Modules/Recording/LibPulseCapture.h"

#include <QCoreApplication>
#include <QDebug>

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <functional>

namespace tovi {

namespace {

// How long the server may take to connect, to open a source or to answer.
constexpr pa_usec_t answerTimeout = 5 * PA_USEC_PER_SEC;
// How much a source may hold that mix() has not taken, in samples: more is the surplus of a
// clock running fast (or of nobody mixing), dropped from the oldest.
constexpr std::size_t maxWaiting = PulseAudioCapture::sampleRate / 2 * PulseAudioCapture::channels;

const pa_sample_spec sampleSpec{PA_SAMPLE_FLOAT32LE, PulseAudioCapture::sampleRate, PulseAudioCapture::channels};

QString text(const char* source) { return QCoreApplication::translate("PulseAudioCapture", source); }

}  // namespace

struct LibPulseCapture::Source {
  LibPulseCapture* owner = nullptr;
  // Interleaved samples not mixed yet; under the owner's mutex.
  std::vector<float> waiting;
};

// A connection to the server with a thread of its own that runs the callbacks. The thread
// holds the loop's lock while a callback runs; other threads take it (Locked) to use the
// connection.
class LibPulseCapture::Server {
 public:
  struct Locked {
    explicit Locked(Server& server) : loop(server.loop_) { pa_threaded_mainloop_lock(loop); }
    ~Locked() { pa_threaded_mainloop_unlock(loop); }
    pa_threaded_mainloop* loop;
  };

  Server() : loop_(pa_threaded_mainloop_new()) {}
  // Not while Locked.
  ~Server() {
    // The thread ends first, so no callback runs while the rest goes.
    if (loop_) pa_threaded_mainloop_stop(loop_);
    for (pa_stream* stream : streams_) {
      pa_stream_set_state_callback(stream, nullptr, nullptr);
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
    }
    if (context_) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    if (loop_) pa_threaded_mainloop_free(loop_);
  }

  // Connects to the running server (never starting one), within the timeout.
  bool connect() {
    if (!loop_) return false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_),
                              QCoreApplication::applicationName().toUtf8().constData());
    if (!context_) return false;
    pa_context_set_state_callback(context_, &Server::onContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    if (pa_threaded_mainloop_start(loop_) < 0) return false;
    const Locked lock(*this);
    waitFor([this] {
      const pa_context_state_t state = pa_context_get_state(context_);
      return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    return pa_context_get_state(context_) == PA_CONTEXT_READY;
  }

  // Waits until `done` holds or the timeout passes; Locked.
  void waitFor(const std::function<bool()>& done) {
    late_ = false;
    pa_time_event* timer = pa_context_rttime_new(context_, pa_rtclock_now() + answerTimeout, &Server::onTimeout, this);
    while (!done() && !late_) pa_threaded_mainloop_wait(loop_);
    if (timer) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
  }

  // Starts recording `device` (null: the default source) into `source`; Locked.
  pa_stream* record(const char* device, Source* source) {
    pa_stream* stream = pa_stream_new(context_, "Recording", &sampleSpec, nullptr);
    if (!stream) return nullptr;
    streams_.push_back(stream);
    pa_stream_set_state_callback(stream, &Server::onStreamState, this);
    pa_stream_set_read_callback(stream, &LibPulseCapture::onRead, source);
    // Small fragments: the samples arrive soon after they are taken, well within the time
    // the recording waits for them.
    pa_buffer_attr buffer{};
    buffer.maxlength = std::uint32_t(-1);
    buffer.fragsize = std::uint32_t(pa_usec_to_bytes(20 * PA_USEC_PER_MSEC, &sampleSpec));
    pa_stream_connect_record(stream, device, &buffer, PA_STREAM_ADJUST_LATENCY);
    return stream;
  }

  // From now on, the server going away is logged; Locked.
  void watch() { watching_ = true; }

  pa_context* context() const { return context_; }
  void signal() { pa_threaded_mainloop_signal(loop_, 0); }

 private:
  static void onContextState(pa_context* context, void* server) {
    auto* self = static_cast<Server*>(server);
    if (self->watching_ && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
      self->watching_ = false;
      qWarning().noquote() << "The sound server went away; the recording goes on in silence:"
                           << pa_strerror(pa_context_errno(context));
    }
    self->signal();
  }
  static void onStreamState(pa_stream*, void* server) { static_cast<Server*>(server)->signal(); }
  static void onTimeout(pa_mainloop_api*, pa_time_event*, const timeval*, void* server) {
    auto* self = static_cast<Server*>(server);
    self->late_ = true;
    self->signal();
  }

  pa_threaded_mainloop* const loop_;
  pa_context* context_ = nullptr;
  std::vector<pa_stream*> streams_;
  bool late_ = false;
  bool watching_ = false;
};

LibPulseCapture::LibPulseCapture() : server_(std::make_unique<Server>()) {}

LibPulseCapture::~LibPulseCapture() = default;

Result<std::unique_ptr<PulseAudioCapture>, QString> LibPulseCapture::start(const Sources& sources) {
  const QString noServer = text("The sound cannot be recorded: no sound server is running.");
  std::unique_ptr<LibPulseCapture> capture(new LibPulseCapture);
  Server& server = *capture->server_;
  if (!server.connect()) return noServer;
  struct Wanted {
    QByteArray device;
    QString missing;
  };
  std::vector<Wanted> wanted;
  if (sources.system)
    wanted.push_back({"@DEFAULT_MONITOR@", text("The sound cannot be recorded: there is no sound output.")});
  if (sources.microphone) {
    wanted.push_back({sources.microphoneID.toUtf8(),
                      sources.microphoneID.isEmpty()
                          ? text("The sound cannot be recorded: there is no microphone.")
                          : text("The microphone “%1” cannot be recorded: it is not there.").arg(sources.microphoneID)});
  }
  QString failure;
  {
    const Server::Locked lock(server);
    std::vector<pa_stream*> streams;
    for (const Wanted& w : wanted) {
      capture->sources_.push_back(std::make_unique<Source>(Source{capture.get(), {}}));
      streams.push_back(server.record(w.device.isEmpty() ? nullptr : w.device.constData(),
                                      capture->sources_.back().get()));
    }
    const auto state = [](pa_stream* stream) { return stream ? pa_stream_get_state(stream) : PA_STREAM_FAILED; };
    server.waitFor([&] {
      return !PA_CONTEXT_IS_GOOD(pa_context_get_state(server.context())) ||
             std::all_of(streams.begin(), streams.end(), [&](pa_stream* s) { return state(s) != PA_STREAM_CREATING; });
    });
    for (std::size_t i = 0; i < streams.size() && failure.isEmpty(); ++i) {
      if (state(streams[i]) == PA_STREAM_READY) continue;
      failure = PA_CONTEXT_IS_GOOD(pa_context_get_state(server.context())) ? wanted[i].missing : noServer;
    }
    if (failure.isEmpty()) server.watch();
  }
  if (!failure.isEmpty()) return failure;
  return std::unique_ptr<PulseAudioCapture>(std::move(capture));
}

void LibPulseCapture::discardCaptured() {
  const std::lock_guard lock(mutex_);
  for (const auto& source : sources_) source->waiting.clear();
}

std::vector<float> LibPulseCapture::mix(std::int64_t frames) {
  std::vector<float> mixed(std::size_t(std::max<std::int64_t>(frames, 0)) * channels, 0.0f);
  {
    const std::lock_guard lock(mutex_);
    for (const auto& source : sources_) {
      std::vector<float>& waiting = source->waiting;
      const auto taken = std::ptrdiff_t(std::min(mixed.size(), waiting.size()));
      std::transform(mixed.begin(), mixed.begin() + taken, waiting.begin(), mixed.begin(), std::plus<>());
      waiting.erase(waiting.begin(), waiting.begin() + taken);
    }
  }
  for (float& sample : mixed) sample = std::clamp(sample, -1.0f, 1.0f);
  return mixed;
}

void LibPulseCapture::onRead(pa_stream* stream, std::size_t, void* source) {
  auto* self = static_cast<Source*>(source);
  const void* data = nullptr;
  std::size_t bytes = 0;
  while (pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
    {
      const std::lock_guard lock(self->owner->mutex_);
      std::vector<float>& waiting = self->waiting;
      const std::size_t count = bytes / sizeof(float);
      // No data is a hole the server left: silence.
      if (data) {
        const auto* samples = static_cast<const float*>(data);
        waiting.insert(waiting.end(), samples, samples + count);
      } else {
        waiting.resize(waiting.size() + count, 0.0f);
      }
      if (waiting.size() > maxWaiting) waiting.erase(waiting.begin(), waiting.end() - std::ptrdiff_t(maxWaiting));
    }
    pa_stream_drop(stream);
  }
}

bool LibPulseCapture::hasSource() {
  Server server;
  if (!server.connect()) return false;
  struct Query {
    Server* server;
    bool found = false;
    bool done = false;
  } query{&server};
  const Server::Locked lock(server);
  pa_operation* operation = pa_context_get_source_info_by_name(
      server.context(), "@DEFAULT_SOURCE@",
      [](pa_context*, const pa_source_info* info, int end, void* asked) {
        auto* q = static_cast<Query*>(asked);
        if (info) q->found = true;
        if (end != 0) q->done = true;
        q->server->signal();
      },
      &query);
  if (!operation) return false;
  server.waitFor([&] { return query.done; });
  pa_operation_unref(operation);
  return query.found;
}

}  // namespace tovi
