/*
 * Turns a look into filter parameters: its table row is laid over a default VideoFilter, and the
 * result is copied onto a filter, compared with one or used to grade a colour. Geometry, flips,
 * the colour table with its mix and `whiteNits` are outside a look, so applying one keeps them and
 * matching ignores them.
 */
#include "Entities/VideoFilter/VideoFilterLook.hpp"

#include <cmath>

namespace tarnivox {

namespace {

struct LookValues {
  VideoFilterLook::Case look;
  std::string_view title;
  // The rows below fill these by position, so both must change together.
  double contrast, saturation, kelvin, gainRed, liftRed, liftGreen, liftBlue, sharpness;
};

constexpr std::array<LookValues, 8> kLooks{{
    {VideoFilterLook::original, "Оригинал", 1.0, 1.0, 6500, 1.0, 0, 0, 0, 0},
    {VideoFilterLook::cinema, "Как в кино", 1.2, 0.9, 6500, 1.04, 0, 0, 0.03, 0},
    {VideoFilterLook::vivid, "Сочный", 1.1, 1.4, 6500, 1.0, 0, 0, 0, 0},
    {VideoFilterLook::crisp, "Чёткий", 1.08, 1.0, 6500, 1.0, 0, 0, 0, 0.8},
    {VideoFilterLook::film, "Плёнка", 0.92, 0.9, 5400, 1.0, 0.02, 0, 0, 0},
    {VideoFilterLook::ice, "Лёд", 1.0, 0.85, 8500, 1.0, 0, 0, 0, 0},
    {VideoFilterLook::mono, "Ч/б", 1.15, 0.0, 6500, 1.0, 0, 0, 0, 0},
    {VideoFilterLook::vintage, "Винтаж", 0.88, 0.55, 4800, 1.0, 0.04, 0.02, 0, 0},
}};

const LookValues& valuesOf(VideoFilterLook::Case look) {
  for (const auto& values : kLooks)
    if (values.look == look) return values;
  // A case without a row gets the first row's neutral values.
  return kLooks.front();
}

// The fourteen parameters a look owns.
constexpr std::array<double VideoFilter::*, 14> kOwned{
    &VideoFilter::sharpness, &VideoFilter::brightness, &VideoFilter::contrast, &VideoFilter::saturation,
    &VideoFilter::hue,       &VideoFilter::kelvin,     &VideoFilter::tint,     &VideoFilter::gamma,
    &VideoFilter::gainRed,   &VideoFilter::gainGreen,  &VideoFilter::gainBlue, &VideoFilter::liftRed,
    &VideoFilter::liftGreen, &VideoFilter::liftBlue,
};

}  // namespace

std::string_view VideoFilterLook::title() const { return valuesOf(case_).title; }

VideoFilter VideoFilterLook::filter() const {
  const auto& v = valuesOf(case_);
  // Owned parameters without a column, such as hue and gamma, stay at their defaults, so applying
  // a look resets them.
  VideoFilter f;
  f.contrast = v.contrast;
  f.saturation = v.saturation;
  f.kelvin = v.kelvin;
  f.gainRed = v.gainRed;
  f.liftRed = v.liftRed;
  f.liftGreen = v.liftGreen;
  f.liftBlue = v.liftBlue;
  f.sharpness = v.sharpness;
  return f;
}

VideoFilter VideoFilterLook::applied(VideoFilter target) const {
  const VideoFilter source = filter();
  for (const auto field : kOwned) target.*field = source.*field;
  return target;
}

bool VideoFilterLook::matches(const VideoFilter& candidate) const {
  const VideoFilter source = filter();
  // Written as a negated "less than" so that NaN never matches. Against a contrast of 1.2, 1.2004
  // matches and 1.201 does not.
  for (const auto field : kOwned)
    if (!(std::fabs(candidate.*field - source.*field) < 0.0005)) return false;
  return true;
}

RGBColor VideoFilterLook::preview(RGBColor color) const { return filter().graded(color); }

}  // namespace tarnivox
