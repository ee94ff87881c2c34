/*
 * Receives raw video from one PipeWire node and passes usable frames on in place. The consumer
 * holds a connection and a shared Stream; its constructor and destructor post start and destroy to
 * the PipeWire thread, and destroy has to run after start. start offers a format, the agreed one
 * reaches formatChanged, which stores it and asks for matching buffers, and process reads frames
 * by it. Callbacks are skipped once the atomic open flag reads false.
 */
#include "Linux/PipeWire/PipeWireStreamConsumer.hpp"

#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>

#include "Linux/PipeWire/PipeWireLibrary.hpp"

namespace tarnivox {

// Shared because each posted task keeps its own reference: a consumer dropped straight after
// construction still leaves start and destroy a live object.
struct PipeWireStreamConsumer::Stream {
  std::uint32_t node = 0;
  PipeWireVideoOffer offer;
  std::string name;
  Callbacks callbacks;
  std::atomic<bool> open{true};
  // The rest only on the PipeWire thread.
  const PipeWireFunctions* pw = nullptr;  // the connection's, which outlives the stream
  pw_stream* stream = nullptr;
  // Linked into the stream's listener list by start, so the Stream must not move or go before
  // destroy unlinks it.
  spa_hook listener{};
  std::optional<PipeWireVideoFormat> format;

  void report(PipeWireStreamState state, const std::string& error) const {
    if (open && callbacks.stateChanged) callbacks.stateChanged(state, error);
  }
  void start(pw_core* core);
  void destroy();
  void formatChanged(const spa_pod* param);
  void process();
};

namespace {

// The largest side a recorded picture may have.
constexpr std::uint32_t largestSide = 16384;

void propertyId(spa_pod_builder& builder, std::uint32_t key, std::uint32_t id) {
  spa_pod_builder_prop(&builder, key, 0);
  spa_pod_builder_id(&builder, id);
}

}  // namespace

// Raw video of exactly the offered size and at most its rate, or of any size up to the largest a
// capture takes and at most the rate; BGRx preferred over BGRA.
const spa_pod* PipeWireStreamConsumer::enumFormat(spa_pod_builder& builder, const PipeWireVideoOffer& offer) {
  spa_pod_frame object{};
  spa_pod_frame choice{};
  spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
  propertyId(builder, SPA_FORMAT_mediaType, SPA_MEDIA_TYPE_video);
  propertyId(builder, SPA_FORMAT_mediaSubtype, SPA_MEDIA_SUBTYPE_raw);
  spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_format, 0);
  spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Enum, 0);
  // The first entry of an enum choice is its default and the alternatives follow, so BGRx stands
  // twice: as the preference and as a permitted value.
  for (const auto format : {SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA})
    spa_pod_builder_id(&builder, format);
  spa_pod_builder_pop(&builder, &choice);
  spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_size, 0);
  if (offer.producerSize) {
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Range, 0);
    // A range is written as default, minimum, maximum. An offer left at 0×0 gives 1×1 here, as 0
    // would lie below the minimum.
    spa_pod_builder_rectangle(&builder, std::max<std::uint32_t>(offer.width, 1), std::max<std::uint32_t>(offer.height, 1));
    spa_pod_builder_rectangle(&builder, 1, 1);
    spa_pod_builder_rectangle(&builder, largestSide, largestSide);
    spa_pod_builder_pop(&builder, &choice);
  } else {
    spa_pod_builder_rectangle(&builder, offer.width, offer.height);
  }
  // Frames come when the picture changes, at most at the offered rate.
  spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_framerate, 0);
  // 0/1 stands for a variable rate; the limit goes into maxFramerate.
  spa_pod_builder_fraction(&builder, 0, 1);
  const auto [numerator, denominator] = rateFraction(offer.rate);
  spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_maxFramerate, 0);
  if (offer.producerSize) {
    // The producer's own highest rate where it is lower.
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Range, 0);
    // Default and maximum are both the offered rate: at 60 Hz the range reads 60/1, 1/1, 60/1, so
    // a 30 Hz producer can settle on 30 while a 144 Hz one is held to 60.
    spa_pod_builder_fraction(&builder, numerator, denominator);
    spa_pod_builder_fraction(&builder, 1, 1);
    spa_pod_builder_fraction(&builder, numerator, denominator);
    spa_pod_builder_pop(&builder, &choice);
  } else {
    spa_pod_builder_fraction(&builder, numerator, denominator);
  }
  // The result points into the builder's buffer and is good only while that buffer lives.
  return static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &object));
}

namespace {

// Buffers in shared memory, one plane of `stride` × height bytes.
const spa_pod* buffersFor(spa_pod_builder& builder, const PipeWireVideoFormat& format) {
  // Both formats take four bytes a pixel: 1920×1080 gives a stride of 7680 and a size of
  // 8,294,400. Even 16384×16384 comes to 1,073,741,824, which fits the signed 32 bits of a pod
  // int.
  const auto stride = static_cast<std::int32_t>(format.width * 4);
  spa_pod_frame object{};
  spa_pod_frame choice{};
  spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
  spa_pod_builder_prop(&builder, SPA_PARAM_BUFFERS_buffers, 0);
  spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Range, 0);
  // Default 8, at least 2, at most 16.
  for (const int count : {8, 2, 16}) spa_pod_builder_int(&builder, count);
  spa_pod_builder_pop(&builder, &choice);
  spa_pod_builder_prop(&builder, SPA_PARAM_BUFFERS_blocks, 0);
  spa_pod_builder_int(&builder, 1);
  spa_pod_builder_prop(&builder, SPA_PARAM_BUFFERS_size, 0);
  spa_pod_builder_int(&builder, stride * static_cast<std::int32_t>(format.height));
  spa_pod_builder_prop(&builder, SPA_PARAM_BUFFERS_stride, 0);
  spa_pod_builder_int(&builder, stride);
  spa_pod_builder_prop(&builder, SPA_PARAM_BUFFERS_dataType, 0);
  spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Flags, 0);
  spa_pod_builder_int(&builder, (1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr));
  spa_pod_builder_pop(&builder, &choice);
  return static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &object));
}

PipeWireStreamState stateOf(pw_stream_state state) {
  switch (state) {
    case PW_STREAM_STATE_ERROR: return PipeWireStreamState::failed;
    case PW_STREAM_STATE_UNCONNECTED: return PipeWireStreamState::unconnected;
    case PW_STREAM_STATE_CONNECTING: return PipeWireStreamState::connecting;
    case PW_STREAM_STATE_PAUSED: return PipeWireStreamState::paused;
    case PW_STREAM_STATE_STREAMING: return PipeWireStreamState::streaming;
  }
  return PipeWireStreamState::failed;
}

const pw_stream_events& streamEvents() {
  // PipeWire keeps a pointer to this table while the listener is attached, so it has to be static.
  // The lambdas capture nothing and so convert to C callbacks; data is the Stream that start
  // registered.
  static const pw_stream_events events = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char* error) {
      static_cast<const PipeWireStreamConsumer::Stream*>(data)->report(stateOf(state), error ? error : "");
    };
    e.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
      if (id == SPA_PARAM_Format) static_cast<PipeWireStreamConsumer::Stream*>(data)->formatChanged(param);
    };
    e.process = [](void* data) { static_cast<PipeWireStreamConsumer::Stream*>(data)->process(); };
    return e;
  }();
  return events;
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> PipeWireStreamConsumer::rateFraction(double rate) {
  // Written as a negation so that NaN fails it too, along with zero and negatives; these and rates
  // over 1000 become 60/1.
  if (!(rate > 0) || rate > 1000) return {60, 1};
  if (rate == std::floor(rate)) return {static_cast<std::uint32_t>(rate), 1};
  // 59.94 becomes 59940/1000; rounding absorbs the binary error of the product.
  return {static_cast<std::uint32_t>(std::lround(rate * 1000)), 1000};
}

void PipeWireStreamConsumer::Stream::start(pw_core* core) {
  if (!core) return report(PipeWireStreamState::failed, "no connection to PipeWire");
  const std::string target = std::to_string(node);
  // The node goes by its id, which the connect call names (a number in "target.object" would
  // be read as the node's serial).
  pw_properties* properties =
      pw->properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr);
  stream = pw->stream_new(core, name.c_str(), properties);
  if (!stream) return report(PipeWireStreamState::failed, std::string("cannot make a stream: ") + std::strerror(errno));
  // Attached before connecting, so that state changes caused by the connect itself are reported
  // too.
  pw->stream_add_listener(stream, &listener, &streamEvents(), this);
  std::uint8_t buffer[1024];
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, buffer, sizeof(buffer));
  const spa_pod* params[] = {PipeWireStreamConsumer::enumFormat(builder, offer)};
  const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS);
  // The result is a negative errno, hence the sign flip for strerror. After a failure the stream
  // object stays, and destroy frees it.
  if (const int result = pw->stream_connect(stream, PW_DIRECTION_INPUT, node, flags, params, 1); result < 0)
    report(PipeWireStreamState::failed, std::string("cannot connect to node ") + target + ": " + std::strerror(-result));
}

void PipeWireStreamConsumer::Stream::destroy() {
  if (!stream) return;
  // Unhooked first, so that the teardown's own state changes do not call back into this object.
  spa_hook_remove(&listener);
  pw->stream_destroy(stream);
  stream = nullptr;
}

void PipeWireStreamConsumer::Stream::formatChanged(const spa_pod* param) {
  std::uint32_t mediaType = 0;
  std::uint32_t mediaSubtype = 0;
  // param is null when the format is cleared; that, like anything but raw video, leaves the stored
  // format as it was.
  if (!param || spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
      mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
    return;
  spa_video_info_raw info{};
  if (spa_format_video_raw_parse(param, &info) < 0) return;
  PipeWireVideoFormat agreed;
  agreed.width = info.size.width;
  agreed.height = info.size.height;
  agreed.maxRate = info.max_framerate.denom > 0 ? double(info.max_framerate.num) / info.max_framerate.denom : 0;
  // Only two formats were offered, so whatever is not BGRA is taken as BGRx.
  agreed.pixels = info.format == SPA_VIDEO_FORMAT_BGRA ? PipeWirePixelFormat::bgra : PipeWirePixelFormat::bgrx;
  format = agreed;
  std::uint8_t buffer[1024];
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, buffer, sizeof(buffer));
  const spa_pod* params[] = {buffersFor(builder, agreed)};
  // Buffer sizes depend on the agreed picture, so they are asked for here and not at connect,
  // again for each new agreement.
  pw->stream_update_params(stream, params, 1);
  if (open && callbacks.formatChanged) callbacks.formatChanged(agreed);
}

void PipeWireStreamConsumer::Stream::process() {
  pw_buffer* newest = nullptr;
  // Drains the queue to its latest buffer: with A, B and C waiting, A and B go back unread and C
  // is kept, so a slow receiver skips frames instead of lagging.
  while (pw_buffer* next = pw->stream_dequeue_buffer(stream)) {
    if (newest) pw->stream_queue_buffer(stream, newest);
    newest = next;
  }
  if (!newest) return;
  const spa_buffer* buffer = newest->buffer;
  if (open && callbacks.frame && format && buffer->n_datas > 0) {
    const spa_data& plane = buffer->datas[0];
    PipeWireVideoFrame frame;
    frame.format = *format;
    if (plane.chunk && !(plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)) {
      if (plane.chunk->size == 0) {
        // Nothing of the picture came: the producer says it did not change.
        frame.unchanged = true;
        callbacks.frame(frame);
      } else if (plane.data && std::size_t(plane.chunk->offset) + plane.chunk->size <= plane.maxsize) {
        // The check above adds as size_t because 32-bit values could wrap: offset 4294967295 plus
        // size 2 would come to 1 and pass. A chunk reaching past maxsize is dropped.
        frame.data = static_cast<const std::uint8_t*>(plane.data) + plane.chunk->offset;
        frame.size = plane.chunk->size;
        frame.stride = plane.chunk->stride;
        callbacks.frame(frame);
      }
    }
  }
  // Given back only after the callback, since the frame points into this buffer, and also when the
  // frame was dropped, or the producer would run short of buffers.
  pw->stream_queue_buffer(stream, newest);
}

PipeWireStreamConsumer::PipeWireStreamConsumer(std::shared_ptr<PipeWireConnection> connection, std::uint32_t node,
                                               PipeWireVideoOffer offer, std::string name, Callbacks callbacks)
    : connection_(std::move(connection)), stream_(std::make_shared<Stream>()) {
  // Filled in before the post, as the PipeWire thread reads these fields without a lock from then
  // on.
  stream_->node = node;
  stream_->offer = offer;
  stream_->name = std::move(name);
  stream_->callbacks = std::move(callbacks);
  stream_->pw = connection_->functions();
  auto stream = stream_;
  connection_->post([stream](pw_core* core) { stream->start(core); });
}

PipeWireStreamConsumer::~PipeWireStreamConsumer() {
  // Cleared before the post, so callbacks stop now and not only when the PipeWire thread gets to
  // destroy.
  stream_->open = false;
  auto stream = std::move(stream_);
  connection_->post([stream](pw_core*) { stream->destroy(); });
}

}  // namespace tarnivox
