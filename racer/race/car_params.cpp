/*
 * Builds the handling records and wheel tables of the car models as constants and serves them
 * through clamped lookups. Record and Tables expand short argument lists into full structures, so
 * one row holds what sets a model apart. Handling lookups read the working copies and therefore
 * need Car_LoadParams first; wheel tables are read straight from the constants and need no load.
 */
#include "racer/race/car_params.h"

#include <cstring>

namespace {

constexpr float kMass = 800.0f;
constexpr float kSteerRange = 0.386f;

// Gear rates shared by models 0, 3 and 4.
#define CAR_RATES_A 0, 0.05f, 0.045f, 0.037857f, 0.02878f, 0.0222f, 0.01324f, 0.0052f

// Taking the gear arrays by reference to a fixed size makes a table of the wrong length a compile
// error. Entry 0 is zero in all of them, and gears 1 to 7 index the rest directly.
constexpr CarParams Record(float coast, float brake, float sensitivity, const float (&ratio)[kCarGears],
                           const float (&rate)[kCarGears], const float (&top)[kCarGears]) {
  // The initialiser is positional, so its order must follow the members of the record's body.
  CarParams p{kCarParamsTag, kCarParamsSize, {kMass, kSteerRange, coast, brake, sensitivity, {}, {}, {}}};
  for (int32_t g = 0; g < kCarGears; ++g) {
    p.body.gearRatio[g] = ratio[g];
    p.body.gearRate[g] = rate[g];
    p.body.gearTop[g] = top[g];
  }
  return p;
}

constexpr float kRatio0[kCarGears] = {0, 1.2f, 0.82f, 0.64f, 0.51f, 0.44f, 0.37f, 0.34f};
constexpr float kRatio1[kCarGears] = {0, 1.22f, 0.84f, 0.69f, 0.51f, 0.47f, 0.47f, 0.34f};
constexpr float kRatio2[kCarGears] = {0, 1.2f, 0.82f, 0.64f, 0.51f, 0.44f, 0.37f, 0.33f};
constexpr float kRatio3[kCarGears] = {0, 1.2f, 0.82f, 0.64f, 0.51f, 0.44f, 0.385f, 0.34f};
constexpr float kRatio4[kCarGears] = {0, 1.2f, 0.82f, 0.64f, 0.51f, 0.46f, 0.4f, 0.385f};
constexpr float kRateA[kCarGears] = {CAR_RATES_A};
constexpr float kRate1[kCarGears] = {0, 0.135f, 0.12f, 0.105f, 0.085f, 0.07f, 0.05324f, 0.0082f};
constexpr float kRate2[kCarGears] = {0, 0.04f, 0.03f, 0.025857f, 0.02178f, 0.0132f, 0.00524f, 0.0046f};
constexpr float kTop0[kCarGears] = {0, 0.383621f, 0.568965f, 0.75431f, 0.935345f, 1.10345f, 1.26724f, 1.40086f};
constexpr float kTop1[kCarGears] = {0, 0.366379f, 0.551724f, 0.724138f, 0.892241f, 1.03448f, 1.18534f, 1.33621f};
constexpr float kTop2[kCarGears] = {0, 0.383621f, 0.568965f, 0.75431f, 0.935345f, 1.10345f, 1.26724f, 1.44397f};
constexpr float kTop3[kCarGears] = {0, 0.383621f, 0.568965f, 0.75431f, 0.939655f, 1.11638f, 1.24138f, 1.40086f};
constexpr float kTop4[kCarGears] = {0, 0.383621f, 0.568965f, 0.75431f, 0.939655f, 1.07328f, 1.18534f, 1.30603f};

#undef CAR_RATES_A

// Row order is the model number. Both data sets expand this list, so an edit here changes player
// and computer cars alike.
#define CAR_PARAM_SET                                       \
  {                                                         \
    Record(0.47f, 1.11f, 1.54f, kRatio0, kRateA, kTop0),    \
    Record(0.6789f, 1.17f, 1.62f, kRatio1, kRate1, kTop1),  \
    Record(0.74f, 1.28f, 1.61f, kRatio2, kRate2, kTop2),    \
    Record(0.47f, 1.11f, 1.02f, kRatio3, kRateA, kTop3),    \
    Record(0.47f, 1.11f, 1.49f, kRatio4, kRateA, kTop4),    \
  }

// The four wheels of a model from its front and rear hubs (x of the right-hand wheel) and the
// rear contact x.
constexpr CarModelTables Tables(float fx, float fy, float fz, float rx, float ry, float rz, float contactRearX,
                                Vec4 corner1, Vec4 corner2, float radius, float slip, float gain, float keep,
                                float travel, float display) {
  // Wheels 0 and 1 are front and 2 and 3 rear, with negative x first in each pair; other code
  // relies on this when it reaches a rear wheel as 2 + side. Contacts sit at y 0 and may be wider
  // than the hubs: model 0 has rear hubs at 0.682 but contacts at 0.894.
  return CarModelTables{
      {{-fx, fy, fz, 0}, {fx, fy, fz, 0}, {-rx, ry, rz, 0}, {rx, ry, rz, 0}},
      {{-fx, 0, fz, 0}, {fx, 0, fz, 0}, {-contactRearX, 0, rz, 0}, {contactRearX, 0, rz, 0}},
      {corner1, corner2},
      radius, slip, gain, keep, travel, display};
}

}  // namespace

const CarParams CarPlayerParamData[kCarModels] = CAR_PARAM_SET;
const CarParams CarCpuParamData[kCarModels] = CAR_PARAM_SET;
#undef CAR_PARAM_SET

CarParams CarPlayerParams[kCarModels];
CarParams CarCpuParams[kCarModels];

const CarModelTables CarModelTable[kCarModels] = {
    Tables(0.89f, 0.27f, 1.4f, 0.682f, 0.324f, -1.47f, 0.894f, {-1.0115f, 1.0399f, 2.3793f, 0},
           {1.1132f, 1.0399f, -1.8223f, 0}, 0.317f, 0.0085f, 2.5f, 0.753f, 2.0f, 0.7f),
    Tables(0.8112f, 0.3141f, 0.9541f, 0.8526f, 0.3829f, -1.5037f, 0.815f, {-1.0328f, 1.1399f, 1.9837f, 0},
           {1.0328f, 1.1399f, -1.9019f, 0}, 0.2848f, 0.0095f, 2.48f, 0.746f, 2.0f, 0.7f),
    Tables(0.7701f, 0.3316f, 1.5916f, 0.7701f, 0.3316f, -0.9669f, 0.761f, {-0.9553f, 0.9765f, 2.563f, 0},
           {0.9553f, 0.9765f, -1.8785f, 0}, 0.2782f, 0.009f, 2.46f, 0.743f, 0.8f, 0.2f),
    Tables(0.7797f, 0.2924f, 1.4656f, 0.7797f, 0.2924f, -0.851f, 0.761f, {-0.93f, 1.0292f, 2.3433f, 0},
           {0.93f, 1.0292f, -1.7965f, 0}, 0.2443f, 0.005f, 2.56f, 0.763f, 1.0f, 0.7f),
    Tables(0.64f, 0.2607f, 1.2091f, 0.6197f, 0.2752f, -1.304f, 0.606f, {-0.7593f, 1.0756f, 1.5946f, 0},
           {0.7593f, 1.0756f, -1.8012f, 0}, 0.1749f, 0.0145f, 2.0f, 0.643f, 1.3f, 0.7f),
};

// A reload overwrites any change made to the working records since the last one.
void Car_LoadParams() {
  std::memcpy(CarPlayerParams, CarPlayerParamData, sizeof(CarPlayerParams));
  std::memcpy(CarCpuParams, CarCpuParamData, sizeof(CarCpuParams));
}

namespace {
// Out-of-range models map to the nearest end, so -1 reads record 0 and 9 reads record 4.
int32_t ModelIndex(int32_t model) { return model < 0 ? 0 : model >= kCarModels ? kCarModels - 1 : model; }
}  // namespace

// The result refers to the shared working record, so a later Car_LoadParams shows through it; copy
// the record to keep its values.
const CarParams& Car_ParamsFor(int32_t kind, int32_t model) {
  return kind == kCarComputer ? CarCpuParams[ModelIndex(model)] : CarPlayerParams[ModelIndex(model)];
}

const CarModelTables& Car_ModelTables(int32_t model) { return CarModelTable[ModelIndex(model)]; }
