/*
 * Follows the default sink as a chain of asynchronous questions: a ready connection or a server
 * event starts refresh(), which asks for the server's default sink, then for that sink, then for
 * its card. The chain ends in store(), which puts the result behind the owner's mutex; the public
 * getters take that mutex alone and don't wait for libpulse. A failed or ended connection clears
 * the sink and sets one timer, which makes a new context. The loop's own fields have no mutex:
 * they rely on libpulse's thread or its lock.
 */
#include "Linux/Audio/PulseDefaultSink.hpp"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <cstdint>
#include <list>

#include "Platform/Common/RuntimeLibrary.hpp"

namespace tarnivox {

namespace {

// libpulse is opened when the first sink is made rather than with the program: a start that
// follows no sound server (on the built-in desk) loads neither it nor the libraries it brings.
// It stays loaded: its threads may outlive any one sink.
#define TARNIVOX_PULSE_FUNCTIONS(X)      \
  X(pa_, context_connect)                \
  X(pa_, context_disconnect)             \
  X(pa_, context_get_card_info_by_index) \
  X(pa_, context_get_server_info)        \
  X(pa_, context_get_sink_info_by_name)  \
  X(pa_, context_get_state)              \
  X(pa_, context_new_with_proplist)      \
  X(pa_, context_set_state_callback)     \
  X(pa_, context_set_subscribe_callback) \
  X(pa_, context_subscribe)              \
  X(pa_, context_unref)                  \
  X(pa_, gettimeofday)                   \
  X(pa_, operation_unref)                \
  X(pa_, proplist_free)                  \
  X(pa_, proplist_gets)                  \
  X(pa_, proplist_iterate)               \
  X(pa_, proplist_new)                   \
  X(pa_, proplist_sets)                  \
  X(pa_, threaded_mainloop_free)         \
  X(pa_, threaded_mainloop_get_api)      \
  X(pa_, threaded_mainloop_lock)         \
  X(pa_, threaded_mainloop_new)          \
  X(pa_, threaded_mainloop_start)        \
  X(pa_, threaded_mainloop_stop)         \
  X(pa_, threaded_mainloop_unlock)       \
  X(pa_, timeval_add)
TARNIVOX_RUNTIME_FUNCTIONS(PulseFunctions, "libpulse.so.0", TARNIVOX_PULSE_FUNCTIONS);

// Tests false when the library could not be opened, and then error() says why; the constructor
// checks this before anything calls pulse().
const RuntimeFunctions<PulseFunctions>& pulseLibrary() { return RuntimeFunctions<PulseFunctions>::shared(); }

// Called only once a sink found the library open.
const PulseFunctions& pulse() { return *pulseLibrary(); }

// Copies keys and values into strings of its own, because the list belongs to libpulse and lasts
// only for the callback. A null list gives an empty map.
std::map<std::string, std::string> propertiesOf(const pa_proplist* list) {
  std::map<std::string, std::string> out;
  if (!list) return out;
  // libpulse keeps its place in the list here; null starts at the first key, and a null key ends
  // the walk.
  void* state = nullptr;
  while (const char* key = pulse().proplist_iterate(list, &state)) {
    // Only text values: a property set by a client may hold bytes.
    if (const char* value = pulse().proplist_gets(list, key)) out.emplace(key, value);
  }
  return out;
}

// A std::string must not be made from null, so a field the server left out becomes empty text.
std::string text(const char* value) { return value ? std::string(value) : std::string(); }

}  // namespace

// Everything here runs on libpulse's thread, except construction and destruction, which hold its
// lock.
struct PulseDefaultSink::Loop {
  PulseDefaultSink& owner;
  pa_threaded_mainloop* mainloop = nullptr;
  pa_context* context = nullptr;
  std::string server;
  pa_time_event* retryEvent = nullptr;
  bool connected = false;
  static constexpr pa_usec_t retry = 2 * PA_USEC_PER_SEC;
  // A default sink whose card is being asked for its active port's properties.
  struct CardQuery {
    // libpulse hands the callback a single pointer, so the query carries its loop along.
    Loop* loop;
    std::uint64_t generation;
    SinkDescription sink;
  };
  // A list, because libpulse holds the address of an entry until its card has answered, and adding
  // or removing other entries must not move it.
  std::list<CardQuery> queries;
  std::uint64_t asked = 0;   // refreshes begun
  std::uint64_t stored = 0;  // the refresh whose answer was stored last

  explicit Loop(PulseDefaultSink& sink) : owner(sink) {}

  // The connecting states in between fall to the default case; only ready, failed and terminated
  // matter here.
  static void stateChanged(pa_context* context, void* userdata) {
    auto& loop = *static_cast<Loop*>(userdata);
    switch (pulse().context_get_state(context)) {
      case PA_CONTEXT_READY:
        loop.owner.log_.info("Connected to the sound server");
        loop.connected = true;
        pulse().context_set_subscribe_callback(context, &Loop::event, userdata);
        // Dropping the operation's reference doesn't cancel the request, so it is released at
        // once, here and after the other questions.
        if (auto* op = pulse().context_subscribe(
                context,
                static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER |
                                                    PA_SUBSCRIPTION_MASK_CARD),
                nullptr, nullptr))
          pulse().operation_unref(op);
        // The subscription tells only of later changes; the first reading has to be asked for.
        loop.refresh();
        break;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        // Logged only after a connection that was ready, so that retries against an absent server
        // don't repeat it every two seconds.
        if (loop.connected) loop.owner.log_.info("The sound server went away");
        loop.connected = false;
        loop.store(std::nullopt, loop.asked);
        // The new context waits for the timer, since connect() drops the old one, whose callback
        // is still running here.
        loop.scheduleConnect();
        break;
      default:
        break;
    }
  }

  // A new context, connecting to the server; a failure tries again after `retry`.
  void connect() {
    // A context that has failed can't be connected again, so each attempt starts with a fresh one.
    dropContext();
    auto* properties = pulse().proplist_new();
    pulse().proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Tarnivox");
    pulse().proplist_sets(properties, PA_PROP_APPLICATION_ID, "io.tarnivox.Tarnivox");
    context = pulse().context_new_with_proplist(pulse().threaded_mainloop_get_api(mainloop), "Tarnivox", properties);
    // The context has made its own copy of the properties.
    pulse().proplist_free(properties);
    if (!context) return;
    pulse().context_set_state_callback(context, &Loop::stateChanged, this);
    // No server is started for us.
    const char* address = server.empty() ? nullptr : server.c_str();
    // A null address lets libpulse find the user's server by its own rules. A connection refused
    // at once returns a negative number.
    if (pulse().context_connect(context, address, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) scheduleConnect();
  }

  void scheduleConnect() {
    // One timer at a time: a failed connect() and a failed state may both ask for a retry.
    if (retryEvent) return;
    auto* api = pulse().threaded_mainloop_get_api(mainloop);
    timeval when{};
    // Both calls work on `when` in place and return its address, so it ends as the present time
    // plus two seconds, the absolute time that time_new takes.
    pulse().timeval_add(pulse().gettimeofday(&when), retry);
    retryEvent = api->time_new(api, &when, &Loop::retryDue, this);
  }

  static void retryDue(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* userdata) {
    auto& loop = *static_cast<Loop*>(userdata);
    // The event is freed and forgotten before connect(), which may fail at once and call
    // scheduleConnect(); with retryEvent still set, that would return without a new timer.
    api->time_free(event);
    loop.retryEvent = nullptr;
    loop.connect();
  }

  void dropContext() {
    if (!context) return;
    // The callbacks go first: disconnecting changes the state to terminated, which would otherwise
    // reach stateChanged() and schedule a retry for a context dropped on purpose.
    pulse().context_set_state_callback(context, nullptr, nullptr);
    pulse().context_set_subscribe_callback(context, nullptr, nullptr);
    pulse().context_disconnect(context);
    pulse().context_unref(context);
    context = nullptr;
  }

  // What changed is not looked at: any sink, card or server event reads the whole chain again.
  static void event(pa_context*, pa_subscription_event_type_t, std::uint32_t, void* userdata) {
    static_cast<Loop*>(userdata)->refresh();
  }

  void refresh() {
    ++asked;
    if (auto* op = pulse().context_get_server_info(context, &Loop::serverInfo, this)) pulse().operation_unref(op);
  }

  static void serverInfo(pa_context* context, const pa_server_info* info, void* userdata) {
    auto& loop = *static_cast<Loop*>(userdata);
    // A server without a default sink is an answer too, and clears the one held.
    if (!info || !info->default_sink_name || !*info->default_sink_name) {
      loop.store(std::nullopt, loop.asked);
      return;
    }
    if (auto* op = pulse().context_get_sink_info_by_name(context, info->default_sink_name, &Loop::sinkInfo, userdata))
      pulse().operation_unref(op);
  }

  // libpulse calls this with the sink and eol 0, then once more with eol above 0 and no sink; a
  // negative eol is an error.
  static void sinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* userdata) {
    auto& loop = *static_cast<Loop*>(userdata);
    if (eol < 0) {  // the default sink went between the two questions: the next event asks again
      loop.store(std::nullopt, loop.asked);
      return;
    }
    if (eol > 0 || !info) return;
    SinkDescription sink;
    sink.properties = propertiesOf(info->proplist);
    sink.description = text(info->description);
    if (info->active_port) {
      sink.activePort = text(info->active_port->name);
      sink.activePortDescription = text(info->active_port->description);
    }
    // Without a card or an active port there are no port properties to ask for, so the sink is
    // stored as it is.
    if (info->card == PA_INVALID_INDEX || sink.activePort.empty()) {
      loop.store(std::move(sink), loop.asked);
      return;
    }
    // The query must stay in the list until finish(), since the card's callback gets its address.
    auto& query = loop.queries.emplace_back(CardQuery{&loop, loop.asked, std::move(sink)});
    if (auto* op = pulse().context_get_card_info_by_index(context, info->card, &Loop::cardInfo, &query)) {
      pulse().operation_unref(op);
    } else {
      // No callback will come for a request that was not sent; the sink is stored without port
      // properties.
      loop.finish(query);
    }
  }

  // The call with the card fills in the port's properties, and the closing call, at the end of the
  // list or on an error, finishes the query. A card that can't be read thus still leaves the sink
  // stored, with no port properties.
  static void cardInfo(pa_context*, const pa_card_info* info, int eol, void* userdata) {
    auto& query = *static_cast<CardQuery*>(userdata);
    if (eol == 0 && info) {
      for (std::uint32_t i = 0; i < info->n_ports && info->ports; ++i) {
        const auto* port = info->ports[i];
        if (port && port->name && query.sink.activePort == port->name)
          query.sink.portProperties = propertiesOf(port->proplist);
      }
      return;
    }
    query.loop->finish(query);
  }

  void finish(CardQuery& query) {
    store(std::move(query.sink), query.generation);
    // Found by address, since two queries may hold equal sinks. `query` refers to nothing after
    // this.
    queries.remove_if([&](const CardQuery& held) { return &held == &query; });
  }

  // An answer older than one already stored is dropped.
  void store(std::optional<SinkDescription> sink, std::uint64_t generation) {
    // After an answer numbered 5 is stored, one numbered 4 is dropped, while another 5 still
    // replaces it.
    if (generation < stored) return;
    stored = generation;
    const std::lock_guard lock(owner.mutex_);
    owner.sink_ = std::move(sink);
    // An answer of no default sink counts as a reading as well.
    ++owner.readings_;
  }
};

PulseDefaultSink::PulseDefaultSink(const std::string& server) : loop_(std::make_unique<Loop>(*this)) {
  loop_->server = server;
  // Returning here or below leaves `mainloop` null: the object stays usable, reports no sink, and
  // its destructor has nothing to undo.
  if (!pulseLibrary()) {
    log_.error("No sound server can be followed: {}", pulseLibrary().error());
    return;
  }
  loop_->mainloop = pulse().threaded_mainloop_new();
  if (!loop_->mainloop) {
    log_.error("The sound server's main loop could not be made");
    return;
  }
  // Held until after the start, so that the new thread's callbacks wait until the constructor is
  // done with the loop.
  pulse().threaded_mainloop_lock(loop_->mainloop);
  loop_->connect();
  const bool started = pulse().threaded_mainloop_start(loop_->mainloop) >= 0;
  pulse().threaded_mainloop_unlock(loop_->mainloop);
  if (!started) log_.error("The sound server's main loop could not be started");
}

// The timer and the context are freed under the lock, while the thread may still be running. The
// lock must be released before the stop, which waits for a thread that needs it to finish. After
// the stop no callback can reach this object.
PulseDefaultSink::~PulseDefaultSink() {
  if (!loop_->mainloop) return;
  pulse().threaded_mainloop_lock(loop_->mainloop);
  if (loop_->retryEvent) {
    auto* api = pulse().threaded_mainloop_get_api(loop_->mainloop);
    api->time_free(loop_->retryEvent);
    loop_->retryEvent = nullptr;
  }
  loop_->dropContext();
  pulse().threaded_mainloop_unlock(loop_->mainloop);
  pulse().threaded_mainloop_stop(loop_->mainloop);
  pulse().threaded_mainloop_free(loop_->mainloop);
}

std::optional<std::string> PulseDefaultSink::displayOutputName() const {
  const std::lock_guard lock(mutex_);
  // The qualified name picks the free function over this method of the same name.
  return sink_ ? tarnivox::displayOutputName(*sink_) : std::nullopt;
}

std::optional<SinkDescription> PulseDefaultSink::defaultSink() const {
  const std::lock_guard lock(mutex_);
  return sink_;
}

std::size_t PulseDefaultSink::readings() const {
  const std::lock_guard lock(mutex_);
  return readings_;
}

}  // namespace tarnivox
