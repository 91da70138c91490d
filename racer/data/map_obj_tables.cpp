#include "racer/data/map_obj_tables.h"

// The sample courses' objects. Rows stand on the verges (12 to 28 from the centre line), the
// props that cars knock or bump just past the kerb, the palms by the walls, the fair and the
// windmill beyond them; each row lies in the section it names.

namespace {

constexpr ObjPlacement kEnd = {nullptr, nullptr, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, -1, 0};

const ObjPlacement kYzCourse1[] = {
    {"yz00.bin", nullptr, 0, 0, {186.17f, 1.8f, -205.51f, 0}, {0, 180, 0, 0}, 6, 0},
    {"yz00.bin", nullptr, 0, 0, {186.92f, 1.85f, -191.93f, 0}, {0, 180, 0, 0}, 6, 0},
    {"yz00.bin", nullptr, 0, 0, {186.33f, 1.89f, -179.18f, 0}, {0, 180, 0, 0}, 6, 0},
    {"yz00.bin", nullptr, 0, 0, {183.22f, 1.94f, -168.19f, 0}, {0, 180, 0, 0}, 6, 0},
    {"yz01.bin", nullptr, 0, 0, {177.48f, 1.99f, -156.68f, 0}, {0, 180, 0, 0}, 6, 0},
    {"yz01.bin", nullptr, 0, 0, {155.32f, 2.31f, -70.96f, 0}, {0, 180, 0, 0}, 7, 0},
    {"yz01.bin", nullptr, 0, 0, {153.5f, 2.37f, -60.27f, 0}, {0, 180, 0, 0}, 7, 0},
    {"yz01.bin", nullptr, 0, 0, {154.49f, 2.42f, -47.76f, 0}, {0, 180, 0, 0}, 7, 0},
    {"yz01.bin", nullptr, 0, 0, {157.28f, 2.48f, -34.83f, 0}, {0, 180, 0, 0}, 7, 0},
    {"yz01.bin", nullptr, 0, 0, {161.47f, 2.54f, -21.94f, 0}, {0, 180, 0, 0}, 7, 0},
    {"yz01.bin", nullptr, 0, 0, {187.13f, 2.9f, 66.49f, 0}, {0, 180, 0, 0}, 8, 0},
    {"yz01.bin", nullptr, 0, 0, {201.95f, 2.96f, 77.58f, 0}, {0, 180, 0, 0}, 8, 0},
    {"yz01.bin", nullptr, 0, 0, {218.88f, 3.03f, 83.75f, 0}, {0, 180, 0, 0}, 8, 0},
    {"yz01.bin", nullptr, 0, 0, {235.13f, 3.09f, 86.48f, 0}, {0, 180, 0, 0}, 8, 0},
    {"yz01.bin", nullptr, 0, 0, {250.47f, 3.15f, 87.74f, 0}, {0, 180, 0, 0}, 8, 0},
    {"yz01.bin", nullptr, 0, 0, {337.72f, 3.53f, 105.13f, 0}, {0, 180, 0, 0}, 9, 0},
    {"yz01.bin", nullptr, 0, 0, {343.53f, 3.59f, 119.99f, 0}, {0, 180, 0, 0}, 9, 0},
    {"yz01.bin", nullptr, 0, 0, {348.13f, 3.65f, 134.93f, 0}, {0, 180, 0, 0}, 9, 0},
    {"yz01.bin", nullptr, 0, 0, {351.85f, 3.71f, 149.92f, 0}, {0, 180, 0, 0}, 9, 0},
    {"yz01.bin", nullptr, 0, 0, {354.85f, 3.78f, 165, 0}, {0, 180, 0, 0}, 9, 0},
    {"yz01.bin", nullptr, 0, 0, {333.3f, 4.14f, 254.76f, 0}, {0, 180, 0, 0}, 10, 0},
    {"yz01.bin", nullptr, 0, 0, {332.04f, 4.2f, 268.78f, 0}, {0, 180, 0, 0}, 10, 0},
    {"yz01.bin", nullptr, 0, 0, {330.01f, 4.26f, 282.57f, 0}, {0, 180, 0, 0}, 10, 0},
    {"yz01.bin", nullptr, 0, 0, {327.09f, 4.31f, 296.01f, 0}, {0, 180, 0, 0}, 10, 0},
    {"yz01.bin", nullptr, 0, 0, {323.12f, 4.37f, 309.23f, 0}, {0, 180, 0, 0}, 10, 0},
    {"yz01.bin", nullptr, 0, 0, {306.64f, 4.7f, 401.53f, 0}, {0, 180, 0, 0}, 11, 0},
    {"yz01.bin", nullptr, 0, 0, {295.97f, 4.76f, 417.24f, 0}, {0, 180, 0, 0}, 11, 0},
    {"yz01.bin", nullptr, 0, 0, {284.66f, 4.82f, 432.54f, 0}, {0, 180, 0, 0}, 11, 0},
    {"yz01.bin", nullptr, 0, 0, {272.7f, 4.88f, 447.37f, 0}, {0, 180, 0, 0}, 11, 0},
    {"yz01.bin", nullptr, 0, 0, {186.13f, 5.15f, 483.42f, 0}, {0, 180, 0, 0}, 12, 0},
    {"yz01.bin", nullptr, 0, 0, {170.13f, 5.2f, 488.79f, 0}, {0, 180, 0, 0}, 12, 0},
    {"yz01.bin", nullptr, 0, 0, {153.46f, 5.24f, 492.42f, 0}, {0, 180, 0, 0}, 12, 0},
    {"yz01.bin", nullptr, 0, 0, {136.4f, 5.28f, 494.4f, 0}, {0, 180, 0, 0}, 12, 0},
    kEnd,
};
const ObjPlacement kYzCourse3[] = {
    {"yz02.bin", nullptr, 0, 0, {295.11f, 5.84f, -158.55f, 0}, {0, 180, 0, 0}, 7, 0},
    {"yz02.bin", nullptr, 0, 0, {301.94f, 5.65f, -156.08f, 0}, {0, 180, 0, 0}, 7, 0},
    {"yz02.bin", nullptr, 0, 0, {308.43f, 5.45f, -153.65f, 0}, {0, 180, 0, 0}, 7, 0},
    {"yz02.bin", nullptr, 0, 0, {314.56f, 5.25f, -151.09f, 0}, {0, 180, 0, 0}, 7, 0},
    {"yz02.bin", nullptr, 0, 0, {320.22f, 5.05f, -148.32f, 0}, {0, 180, 0, 0}, 7, 0},
    {"yz02.bin", nullptr, 0, 0, {325.43f, 4.85f, -145.24f, 0}, {0, 180, 0, 0}, 7, 0},
    {"yz02.bin", nullptr, 0, 0, {330.17f, 4.66f, -141.76f, 0}, {0, 180, 0, 0}, 7, 0},
    {"yz02.bin", nullptr, 0, 0, {334.37f, 4.46f, -137.89f, 0}, {0, 180, 0, 0}, 7, 0},
    {"yz01.bin", nullptr, 0, 0, {338.08f, 4.26f, -133.57f, 0}, {0, 180, 0, 0}, 7, 0},
    {"yz01.bin", nullptr, 0, 0, {341.31f, 4.07f, -128.79f, 0}, {0, 180, 0, 0}, 7, 0},
    {"yz01.bin", nullptr, 0, 0, {344.07f, 3.88f, -123.59f, 0}, {0, 180, 0, 0}, 7, 0},
    kEnd,
};
const ObjPlacement kYzCourse4[] = {
    {"yz02.bin", nullptr, 0, 0, {-322.47f, 1.09f, 354.58f, 0}, {0, 180, 0, 0}, 9, 0},
    {"yz02.bin", nullptr, 0, 0, {-317.5f, 1.08f, 372.09f, 0}, {0, 180, 0, 0}, 9, 0},
    {"yz02.bin", nullptr, 0, 0, {-310.52f, 1.11f, 389.42f, 0}, {0, 180, 0, 0}, 9, 0},
    {"yz02.bin", nullptr, 0, 0, {-301.58f, 1.18f, 405.58f, 0}, {0, 180, 0, 0}, 9, 0},
    {"yz02.bin", nullptr, 0, 0, {-291.36f, 1.28f, 420.53f, 0}, {0, 180, 0, 0}, 9, 0},
    kEnd,
};
const ObjPlacement kYzCourse1Two[] = {
    {"yz00.bin", nullptr, 0, 0, {13.5f, 5.64f, 297.39f, 0}, {0, 180, 0, 0}, 0, 0},
    {"yz00.bin", nullptr, 0, 0, {13.5f, 5.69f, 262.91f, 0}, {0, 180, 0, 0}, 0, 0},
    {"yz00.bin", nullptr, 0, 0, {13.5f, 5.4f, 228.44f, 0}, {0, 180, 0, 0}, 0, 0},
    {"yz00.bin", nullptr, 0, 0, {13.5f, 4.79f, 193.96f, 0}, {0, 180, 0, 0}, 0, 0},
    {"yz01.bin", nullptr, 0, 0, {13.5f, 3.87f, 159.49f, 0}, {0, 180, 0, 0}, 0, 0},
    {"yz01.bin", nullptr, 0, 0, {161.47f, 2.54f, -21.94f, 0}, {0, 180, 0, 0}, 3, 0},
    {"yz01.bin", nullptr, 0, 0, {175.3f, 2.68f, 7.11f, 0}, {0, 180, 0, 0}, 3, 0},
    {"yz01.bin", nullptr, 0, 0, {193.59f, 2.82f, 33.68f, 0}, {0, 180, 0, 0}, 3, 0},
    {"yz01.bin", nullptr, 0, 0, {214.45f, 2.96f, 53.65f, 0}, {0, 180, 0, 0}, 3, 0},
    {"yz01.bin", nullptr, 0, 0, {242.71f, 3.11f, 60.1f, 0}, {0, 180, 0, 0}, 3, 0},
    {"yz01.bin", nullptr, 0, 0, {333.52f, 3.98f, 216.9f, 0}, {0, 180, 0, 0}, 4, 0},
    {"yz01.bin", nullptr, 0, 0, {333.57f, 4.12f, 250.06f, 0}, {0, 180, 0, 0}, 4, 0},
    {"yz01.bin", nullptr, 0, 0, {330.01f, 4.26f, 282.57f, 0}, {0, 180, 0, 0}, 4, 0},
    {"yz01.bin", nullptr, 0, 0, {321.59f, 4.39f, 313.61f, 0}, {0, 180, 0, 0}, 4, 0},
    {"yz01.bin", nullptr, 0, 0, {308.59f, 4.52f, 343.88f, 0}, {0, 180, 0, 0}, 4, 0},
    {"yz01.bin", nullptr, 0, 0, {188.08f, 5.17f, 511.5f, 0}, {0, 180, 0, 0}, 5, 0},
    {"yz01.bin", nullptr, 0, 0, {151.99f, 5.25f, 519.94f, 0}, {0, 180, 0, 0}, 5, 0},
    {"yz01.bin", nullptr, 0, 0, {115.23f, 5.33f, 521.66f, 0}, {0, 180, 0, 0}, 5, 0},
    {"yz01.bin", nullptr, 0, 0, {78.43f, 5.4f, 516.63f, 0}, {0, 180, 0, 0}, 5, 0},
    {"yz01.bin", nullptr, 0, 0, {42.28f, 5.46f, 499.05f, 0}, {0, 180, 0, 0}, 5, 0},
    kEnd,
};
const ObjPlacement kYzCourse3Two[] = {
    {"yz01.bin", nullptr, 0, 0, {341.2f, 4.07f, -128.96f, 0}, {0, 180, 0, 0}, 3, 0},
    {"yz01.bin", nullptr, 0, 0, {350.9f, 3.28f, -103.43f, 0}, {0, 180, 0, 0}, 3, 0},
    {"yz01.bin", nullptr, 0, 0, {357.88f, 2.57f, -74.03f, 0}, {0, 180, 0, 0}, 3, 0},
    {"yz01.bin", nullptr, 0, 0, {363.41f, 1.97f, -44, 0}, {0, 180, 0, 0}, 3, 0},
    {"yz02.bin", nullptr, 0, 0, {367.84f, 1.51f, -13.68f, 0}, {0, 180, 0, 0}, 3, 0},
    {"yz02.bin", nullptr, 0, 0, {371.26f, 1.21f, 16.77f, 0}, {0, 180, 0, 0}, 3, 0},
    kEnd,
};
const ObjPlacement kYzCourse4Two[] = {
    {"yz02.bin", nullptr, 0, 0, {-328.67f, 1.89f, 243.07f, 0}, {0, 180, 0, 0}, 4, 0},
    {"yz02.bin", nullptr, 0, 0, {-329.82f, 1.33f, 301.74f, 0}, {0, 180, 0, 0}, 4, 0},
    {"yz02.bin", nullptr, 0, 0, {-320.99f, 1.08f, 360.44f, 0}, {0, 180, 0, 0}, 4, 0},
    kEnd,
};
const ObjPlacement kCowCourse1[] = {
    {"cow.bin", "cow_s.bin", 6, 0, {159.62f, 1.23f, -69.63f, 0}, {0, -17.15f, 0, 0}, 7, 0},
    {"cow.bin", "cow_s.bin", 6, 0, {162, 1.29f, -60.18f, 0}, {0, -0.61f, 0, 0}, 7, 0},
    {"cow.bin", "cow_s.bin", 6, 0, {161.03f, 1.3f, -58.12f, 0}, {0, 1.78f, 0, 0}, 7, 0},
    {"cow.bin", "cow_s.bin", 6, 0, {159.11f, 1.37f, -42.04f, 0}, {0, 12.22f, 0, 0}, 7, 0},
    {"cow.bin", "cow_s.bin", 6, 0, {167.31f, 1.43f, -30.99f, 0}, {0, 17.99f, 0, 0}, 7, 0},
    {"cow.bin", "cow_s.bin", 6, 0, {167.17f, 1.44f, -28.25f, 0}, {0, 19.07f, 0, 0}, 7, 0},
    kEnd,
};
const ObjPlacement kGateCourse1[] = {
    {"gate00.bin", nullptr, 0, 0, {230.2f, 3.86f, 433.53f, 0}, {0, 136.91f, 0, 0}, 11, 0},
    kEnd,
};
const ObjPlacement kGateCourse1Two[] = {
    {"gate00.bin", nullptr, 0, 0, {230.2f, 3.86f, 433.53f, 0}, {0, 136.91f, 0, 0}, 5, 0},
    kEnd,
};
const ObjPlacement kYaMiCourse1[] = {
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    {"ya_mi.bin", nullptr, 0, 0, {9999, 9999, 9999, 0}, {0, 0, 0, 0}, 0, 0},
    kEnd,
};
const ObjPlacement kToriACourse1[] = {
    {"tori00a.bin", "tori00b.bin", 6, 0, {14.19f, 4.54f, 336.16f, 0}, {0, 203.35f, 0, 0}, 0, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {16.52f, 4.54f, 333.45f, 0}, {0, 203.37f, 0, 0}, 0, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {14.21f, 4.54f, 331.68f, 0}, {0, 203.42f, 0, 0}, 0, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {16.54f, 4.54f, 328.92f, 0}, {0, 203.59f, 0, 0}, 0, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {15.88f, 4.54f, 325.79f, 0}, {0, 203.88f, 0, 0}, 0, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {18.52f, 4.54f, 324.52f, 0}, {0, 204.06f, 0, 0}, 0, 0},
    kEnd,
};
const ObjPlacement kToriBCourse1[] = {
    {"tori01a.bin", "tori01b.bin", 6, 0, {14.19f, 4.54f, 336.16f, 0}, {0, 203.35f, 0, 0}, 0, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {16.52f, 4.54f, 333.45f, 0}, {0, 203.37f, 0, 0}, 0, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {14.21f, 4.54f, 331.68f, 0}, {0, 203.42f, 0, 0}, 0, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {16.54f, 4.54f, 328.92f, 0}, {0, 203.59f, 0, 0}, 0, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {15.88f, 4.54f, 325.79f, 0}, {0, 203.88f, 0, 0}, 0, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {18.52f, 4.54f, 324.52f, 0}, {0, 204.06f, 0, 0}, 0, 0},
    kEnd,
};
const ObjPlacement kToriACourse2[] = {
    {"tori00a.bin", "tori00b.bin", 6, 0, {-355.35f, 0, 63.71f, 0}, {0, -4.22f, 0, 0}, 10, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {-358.61f, 0, 64.99f, 0}, {0, -3.35f, 0, 0}, 10, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {-357.32f, 0, 67.59f, 0}, {0, -2.81f, 0, 0}, 10, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {-360.55f, 0, 68.97f, 0}, {0, -1.86f, 0, 0}, 10, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {-361.22f, 0, 71.98f, 0}, {0, -0.86f, 0, 0}, 10, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {-364.13f, 0, 72.01f, 0}, {0, -0.23f, 0, 0}, 10, 0},
    kEnd,
};
const ObjPlacement kToriBCourse2[] = {
    {"tori01a.bin", "tori01b.bin", 6, 0, {-355.35f, 0, 63.71f, 0}, {0, -4.22f, 0, 0}, 10, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {-358.61f, 0, 64.99f, 0}, {0, -3.35f, 0, 0}, 10, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {-357.32f, 0, 67.59f, 0}, {0, -2.81f, 0, 0}, 10, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {-360.55f, 0, 68.97f, 0}, {0, -1.86f, 0, 0}, 10, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {-361.22f, 0, 71.98f, 0}, {0, -0.86f, 0, 0}, 10, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {-364.13f, 0, 72.01f, 0}, {0, -0.23f, 0, 0}, 10, 0},
    kEnd,
};
const ObjPlacement kKanCourse0[] = {
    {"kan.bin", nullptr, 1, 0, {120.96f, 13.04f, 435.78f, 0}, {0, 35.64f, 0, 0}, 12, 1},
    {"guru_u.bin", nullptr, 2, 0, {17.67f, 8.47f, 514, 0}, {0, -45.34f, 0, 0}, 13, 1},
    {"guru_d.bin", nullptr, 3, 0, {17.67f, 2.47f, 514, 0}, {0, -45.34f, 0, 0}, 13, 1},
    {"hune.bin", nullptr, 4, 0, {-18.95f, 7.25f, 457.71f, 0}, {0, -151.09f, 0, 0}, 13, 1},
    kEnd,
};
const ObjPlacement kKanCourse1[] = {
    {"hu00.bin", nullptr, 5, 0, {118.23f, 11.52f, 13.2f, 0}, {0, 114.83f, 0, 0}, 7, 0},
    kEnd,
};
const ObjPlacement kYsCourse1[] = {
    {"ys_s.bin", nullptr, 7, 0, {28.16f, 0.1f, -237.4f, 0}, {0, 163.14f, 0, 0}, 4, 0},
    {"ys_s.bin", nullptr, 7, 0, {-0.44f, 0.13f, -269.29f, 0}, {0, 155.35f, 0, 0}, 4, 0},
    {"ys_s.bin", nullptr, 7, 0, {41.82f, 0.15f, -266.35f, 0}, {0, 141.42f, 0, 0}, 4, 0},
    {"ys_s.bin", nullptr, 7, 0, {130.47f, 0.36f, -289.76f, 0}, {0, 84.08f, 0, 0}, 5, 0},
    {"ys_s.bin", nullptr, 7, 0, {171.21f, 0.43f, -315.35f, 0}, {0, 54.95f, 0, 0}, 5, 0},
    {"ys_s.bin", nullptr, 7, 0, {312.81f, 2.51f, 130.6f, 0}, {0, 19.05f, 0, 0}, 9, 0},
    {"ys_s.bin", nullptr, 7, 0, {357.22f, 2.63f, 148.72f, 0}, {0, 12.56f, 0, 0}, 9, 0},
    kEnd,
};
const ObjPlacement kYsCourse1Two[] = {
    {"ys_s.bin", nullptr, 7, 0, {139.89f, 0.39f, -288.15f, 0}, {0, 75.82f, 0, 0}, 2, 0},
    {"ys_s.bin", nullptr, 7, 0, {187.62f, 0.48f, -298.97f, 0}, {0, 36.7f, 0, 0}, 2, 0},
    {"ys_s.bin", nullptr, 7, 0, {170.37f, 0.57f, -250.54f, 0}, {0, 20.24f, 0, 0}, 2, 0},
    {"ys_s.bin", nullptr, 7, 0, {215.9f, 0.67f, -227.3f, 0}, {0, 10.38f, 0, 0}, 2, 0},
    {"ys_s.bin", nullptr, 7, 0, {328.41f, 2.99f, 238.97f, 0}, {0, -0.77f, 0, 0}, 4, 0},
    {"ys_s.bin", nullptr, 7, 0, {362, 3.18f, 288.32f, 0}, {0, -10.19f, 0, 0}, 4, 0},
    {"ys_s.bin", nullptr, 7, 0, {312.57f, 3.35f, 321.72f, 0}, {0, -22.24f, 0, 0}, 4, 0},
    kEnd,
};
const ObjPlacement kYachtCourse2[] = {
    {"yot00.bin", nullptr, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 5, 0},
    {"yot01.bin", nullptr, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 5, 0},
    {"yot02.bin", nullptr, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 5, 0},
    {"yot00.bin", nullptr, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 5, 0},
    kEnd,
};
const ObjPlacement kYachtCourse4[] = {
    {"yot00.bin", nullptr, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 9, 1},
    {"yot01.bin", nullptr, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 9, 1},
    {"yot02.bin", nullptr, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 9, 1},
    {"yot03.bin", nullptr, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 9, 1},
    kEnd,
};
const ObjPlacement kYashiCourse1[] = {
    {"yashi.bin", "yashi_s.bin", 6, 0, {26.5f, 0.33f, 70.23f, 0}, {0, 0, 0, 0}, 2, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-26.5f, 0.14f, 44.37f, 0}, {0, 0, 0, 0}, 2, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {26.5f, 0.09f, 18.52f, 0}, {0, 0, 0, 0}, 2, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-26.5f, 0.02f, -7.34f, 0}, {0, 0, 0, 0}, 2, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {26.5f, 0.02f, -77.52f, 0}, {0, 0, 0, 0}, 3, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-26.52f, 0.02f, -103.03f, 0}, {0, 0, 0, 0}, 3, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {25.26f, 0.02f, -130.9f, 0}, {0, 0, 0, 0}, 3, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-29.18f, 0.03f, -153.96f, 0}, {0, 0, 0, 0}, 3, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {171.94f, 0.69f, -214.43f, 0}, {0, 0, 0, 0}, 6, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {226.72f, 0.75f, -199.22f, 0}, {0, 0, 0, 0}, 6, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {173.45f, 0.81f, -180.96f, 0}, {0, 0, 0, 0}, 6, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {217.18f, 0.88f, -146.17f, 0}, {0, 0, 0, 0}, 6, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {160.84f, 0.95f, -154.6f, 0}, {0, 0, 0, 0}, 6, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {121.56f, 1.2f, -94.44f, 0}, {0, 0, 0, 0}, 7, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {166.51f, 1.29f, -59.01f, 0}, {0, 0, 0, 0}, 7, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {118.14f, 1.39f, -26.36f, 0}, {0, 0, 0, 0}, 7, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {176.61f, 1.5f, -19.13f, 0}, {0, 0, 0, 0}, 7, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {320.75f, 3.02f, 245.48f, 0}, {0, 0, 0, 0}, 10, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {371.53f, 3.13f, 275.42f, 0}, {0, 0, 0, 0}, 10, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {314.88f, 3.23f, 291.26f, 0}, {0, 0, 0, 0}, 10, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {357.57f, 3.33f, 331.64f, 0}, {0, 0, 0, 0}, 10, 0},
    kEnd,
};
const ObjPlacement kSyaCourse0[] = {
    {"sya.bin", nullptr, 8, 0, {156.31f, 6.21f, 442.7f, 0}, {0, -46.18f, 0, 0}, 12, 1},
    {"sya.bin", nullptr, 8, 0, {160.58f, 6.04f, 491.05f, 0}, {0, -54.36f, 0, 0}, 12, 1},
    {"sya.bin", nullptr, 8, 0, {116.46f, 5.89f, 471.11f, 0}, {0, -63.8f, 0, 0}, 12, 1},
    kEnd,
};

// [type][course][two-player]: the table, null for none.
const ObjPlacement* const kTables[kObjTableTypes][kObjTableCourses][2] = {
    /* yz */ {{}, {kYzCourse1, kYzCourse1Two}, {}, {kYzCourse3, kYzCourse3Two}, {kYzCourse4, kYzCourse4Two}, {}},
    /* Cow */ {{}, {kCowCourse1, kCowCourse1}, {}, {}, {}, {}},
    /* gate */ {{}, {kGateCourse1, kGateCourse1Two}, {}, {}, {}, {}},
    /* tori A */ {{}, {kToriACourse1, nullptr}, {kToriACourse2, nullptr}, {}, {}, {}},
    /* tori B */ {{}, {kToriBCourse1, nullptr}, {kToriBCourse2, nullptr}, {}, {}, {}},
    /* Yacht */ {{}, {}, {kYachtCourse2, nullptr}, {}, {kYachtCourse4, nullptr}, {}},
    /* yashi */ {{}, {kYashiCourse1, nullptr}, {}, {}, {}, {}},
    /* kan */ {{kKanCourse0, nullptr}, {kKanCourse1, nullptr}, {}, {}, {}, {}},
    /* ya_mi */ {{}, {kYaMiCourse1, nullptr}, {}, {}, {}, {}},
    /* ys */ {{}, {kYsCourse1, kYsCourse1Two}, {}, {}, {}, {}},
    /* sya */ {{kSyaCourse0, nullptr}, {}, {}, {}, {}, {}},
};

}  // namespace

const ObjPlacement* MapObj_Placements(int32_t type, int32_t course, int32_t twoPlayer) {
  if (type < 0 || type >= kObjTableTypes || course < 0 || course >= kObjTableCourses) return nullptr;
  return kTables[type][course][twoPlayer != 0 ? 1 : 0];
}

int32_t MapObj_RowCount(const ObjPlacement* table) {
  int32_t n = 0;
  if (table == nullptr) return 0;
  while (table[n].model0 != nullptr || table[n].model1 != nullptr) ++n;
  return n;
}
