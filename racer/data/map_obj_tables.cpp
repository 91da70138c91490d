/*
 * Holds the placement rows of the course objects as constant arrays and hands them out through two
 * functions. kTables picks an array by type, course and screen mode, with null where there is
 * none, so a new array stays unreachable until it is entered there. MapObj_Placements checks the
 * indices and returns a pointer to this static data, which the caller must not free.
 * MapObj_RowCount finds a table's length by walking to its kEnd row, since the pointer carries no
 * size. One-screen and two-player tables number the course sections differently, so a row copied
 * between them needs the section of its new mode.
 */
#include "racer/data/map_obj_tables.h"

// The sample courses' objects. Rows stand on the verges (12 to 28 from the centre line), the
// props that cars knock or bump just past the kerb, the palms by the walls, the fair and the
// windmill beyond them; each row lies in the section it names.

namespace {

// Closes each table below. The two null names are what MapObj_RowCount stops on; it does not look
// at the -1 section. A table without this row would be read past its end, and a row added after it
// would never be counted.
constexpr ObjPlacement kEnd = {nullptr, nullptr, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, -1, 0};

// 33 rows in rising section order, 6 to 12. Only the y rotation is used, and the single model name
// is enough to make a row count. The first row's (-178.44, 5.1, 450.71) stands in the world at
// (-178.44, -5.1, -450.71), because y and z change sign, so raising y here lowers the world y.
const ObjPlacement kYzCourse1[] = {
    {"yz00.bin", nullptr, 0, 0, {-178.44f, 5.1f, 450.71f, 0}, {0, 8.24f, 0, 0}, 6, 0},
    {"yz00.bin", nullptr, 0, 0, {-181.95f, 5.06f, 434.39f, 0}, {0, 9.92f, 0, 0}, 6, 0},
    {"yz00.bin", nullptr, 0, 0, {-184.57f, 5.01f, 417.77f, 0}, {0, 15.64f, 0, 0}, 6, 0},
    {"yz00.bin", nullptr, 0, 0, {-186.24f, 4.96f, 401.23f, 0}, {0, 26.25f, 0, 0}, 6, 0},
    {"yz01.bin", nullptr, 0, 0, {-186.91f, 4.92f, 384.69f, 0}, {0, 30.45f, 0, 0}, 6, 0},
    {"yz01.bin", nullptr, 0, 0, {-176.41f, 4.61f, 281.3f, 0}, {0, -12.78f, 0, 0}, 7, 0},
    {"yz01.bin", nullptr, 0, 0, {-168.19f, 4.55f, 266.48f, 0}, {0, -27.08f, 0, 0}, 7, 0},
    {"yz01.bin", nullptr, 0, 0, {-161.12f, 4.49f, 251.73f, 0}, {0, -31.79f, 0, 0}, 7, 0},
    {"yz01.bin", nullptr, 0, 0, {-155.95f, 4.43f, 237.05f, 0}, {0, -30.31f, 0, 0}, 7, 0},
    {"yz01.bin", nullptr, 0, 0, {-153.57f, 4.38f, 222.7f, 0}, {0, -23.16f, 0, 0}, 7, 0},
    {"yz01.bin", nullptr, 0, 0, {-153.81f, 4, 116.82f, 0}, {0, -20.36f, 0, 0}, 8, 0},
    {"yz01.bin", nullptr, 0, 0, {-162.27f, 3.94f, 100.63f, 0}, {0, -33.1f, 0, 0}, 8, 0},
    {"yz01.bin", nullptr, 0, 0, {-171.79f, 3.88f, 84.92f, 0}, {0, -43.23f, 0, 0}, 8, 0},
    {"yz01.bin", nullptr, 0, 0, {-182.59f, 3.81f, 69.76f, 0}, {0, -45.63f, 0, 0}, 8, 0},
    {"yz01.bin", nullptr, 0, 0, {-196.67f, 3.75f, 54.67f, 0}, {0, -34.57f, 0, 0}, 8, 0},
    {"yz01.bin", nullptr, 0, 0, {-312.9f, 3.35f, 49.77f, 0}, {0, 29.67f, 0, 0}, 9, 0},
    {"yz01.bin", nullptr, 0, 0, {-328.12f, 3.28f, 33.29f, 0}, {0, 13.05f, 0, 0}, 9, 0},
    {"yz01.bin", nullptr, 0, 0, {-336.68f, 3.21f, 15.12f, 0}, {0, 5.48f, 0, 0}, 9, 0},
    {"yz01.bin", nullptr, 0, 0, {-342.53f, 3.14f, -2.47f, 0}, {0, 3.74f, 0, 0}, 9, 0},
    {"yz01.bin", nullptr, 0, 0, {-347.13f, 3.08f, -20.08f, 0}, {0, 3.21f, 0, 0}, 9, 0},
    {"yz01.bin", nullptr, 0, 0, {-333.58f, 2.69f, -127.48f, 0}, {0, 5.77f, 0, 0}, 10, 0},
    {"yz01.bin", nullptr, 0, 0, {-333.94f, 2.63f, -144.54f, 0}, {0, 7, 0, 0}, 10, 0},
    {"yz01.bin", nullptr, 0, 0, {-333.77f, 2.56f, -161.56f, 0}, {0, 8.67f, 0, 0}, 10, 0},
    {"yz01.bin", nullptr, 0, 0, {-333.03f, 2.49f, -178.53f, 0}, {0, 10.95f, 0, 0}, 10, 0},
    {"yz01.bin", nullptr, 0, 0, {-331.64f, 2.44f, -195.38f, 0}, {0, 12.69f, 0, 0}, 10, 0},
    {"yz01.bin", nullptr, 0, 0, {-330.17f, 2.08f, -304.92f, 0}, {0, 10.7f, 0, 0}, 11, 0},
    {"yz01.bin", nullptr, 0, 0, {-321.26f, 2.01f, -325.42f, 0}, {0, 10.74f, 0, 0}, 11, 0},
    {"yz01.bin", nullptr, 0, 0, {-311.6f, 1.94f, -345.55f, 0}, {0, 11.02f, 0, 0}, 11, 0},
    {"yz01.bin", nullptr, 0, 0, {-301.23f, 1.88f, -365.31f, 0}, {0, 11.48f, 0, 0}, 11, 0},
    {"yz01.bin", nullptr, 0, 0, {-217.32f, 1.59f, -438.71f, 0}, {0, 23.99f, 0, 0}, 12, 0},
    {"yz01.bin", nullptr, 0, 0, {-202.72f, 1.54f, -451.84f, 0}, {0, 21.49f, 0, 0}, 12, 0},
    {"yz01.bin", nullptr, 0, 0, {-186.21f, 1.49f, -461.95f, 0}, {0, 17.01f, 0, 0}, 12, 0},
    {"yz01.bin", nullptr, 0, 0, {-167.99f, 1.44f, -469.09f, 0}, {0, 12.97f, 0, 0}, 12, 0},
    kEnd,
};
// Eleven rows, all in section 7, so the whole line hangs on that one section number. The y
// rotation is set row by row, from -41.22 up to 25.6 and back to 24.74, as the line bends; a row
// that is moved needs its angle set again. The model changes from yz02 to yz01 after the eighth
// row.
const ObjPlacement kYzCourse3[] = {
    {"yz02.bin", nullptr, 0, 0, {-251.4f, 7.21f, 381.65f, 0}, {0, -41.22f, 0, 0}, 7, 0},
    {"yz02.bin", nullptr, 0, 0, {-257.36f, 7.04f, 372.6f, 0}, {0, -31.8f, 0, 0}, 7, 0},
    {"yz02.bin", nullptr, 0, 0, {-264.72f, 6.85f, 364.67f, 0}, {0, -21.08f, 0, 0}, 7, 0},
    {"yz02.bin", nullptr, 0, 0, {-272.98f, 6.65f, 358.13f, 0}, {0, -10.33f, 0, 0}, 7, 0},
    {"yz02.bin", nullptr, 0, 0, {-281.52f, 6.46f, 352.93f, 0}, {0, -0.38f, 0, 0}, 7, 0},
    {"yz02.bin", nullptr, 0, 0, {-289.95f, 6.26f, 348.69f, 0}, {0, 8.14f, 0, 0}, 7, 0},
    {"yz02.bin", nullptr, 0, 0, {-298.01f, 6.06f, 345.01f, 0}, {0, 15, 0, 0}, 7, 0},
    {"yz02.bin", nullptr, 0, 0, {-305.68f, 5.85f, 341.48f, 0}, {0, 20.71f, 0, 0}, 7, 0},
    {"yz01.bin", nullptr, 0, 0, {-312.69f, 5.64f, 337.92f, 0}, {0, 24.13f, 0, 0}, 7, 0},
    {"yz01.bin", nullptr, 0, 0, {-319.1f, 5.43f, 334.05f, 0}, {0, 25.6f, 0, 0}, 7, 0},
    {"yz01.bin", nullptr, 0, 0, {-324.74f, 5.22f, 329.84f, 0}, {0, 24.74f, 0, 0}, 7, 0},
    kEnd,
};
// Five rows in section 9, about 20.6 apart in z, with the angle growing from 9.53 to 19.5 degrees
// along the line. Stored y is 1.08 to 1.18, which is -1.08 to -1.18 in the world.
const ObjPlacement kYzCourse4[] = {
    {"yz02.bin", nullptr, 0, 0, {-329.12f, 1.16f, -244.31f, 0}, {0, 9.53f, 0, 0}, 9, 0},
    {"yz02.bin", nullptr, 0, 0, {-327.31f, 1.1f, -264.97f, 0}, {0, 12.26f, 0, 0}, 9, 0},
    {"yz02.bin", nullptr, 0, 0, {-324.55f, 1.08f, -285.61f, 0}, {0, 16.67f, 0, 0}, 9, 0},
    {"yz02.bin", nullptr, 0, 0, {-320.66f, 1.11f, -306.25f, 0}, {0, 19.43f, 0, 0}, 9, 0},
    {"yz02.bin", nullptr, 0, 0, {-315.27f, 1.18f, -326.81f, 0}, {0, 19.5f, 0, 0}, 9, 0},
    kEnd,
};
// Twenty rows, five in each of sections 0, 3, 4 and 5, spaced more widely than in the one-screen
// table. Two spots show how the numbering differs: (-153.57, 4.38, 222.7) is in section 7 in
// kYzCourse1 but 3 here, and (-333.77, 2.56, -161.56) is in section 10 there but 4 here. The first
// five rows run straight along x = -13.5 at a z step of about 40.76, so they need no rotation.
const ObjPlacement kYzCourse1Two[] = {
    {"yz00.bin", nullptr, 0, 0, {-13.5f, 1.1f, -258.54f, 0}, {0, 0, 0, 0}, 0, 0},
    {"yz00.bin", nullptr, 0, 0, {-13.5f, 1.1f, -217.77f, 0}, {0, 0, 0, 0}, 0, 0},
    {"yz00.bin", nullptr, 0, 0, {-13.5f, 1.1f, -177.01f, 0}, {0, 0, 0, 0}, 0, 0},
    {"yz00.bin", nullptr, 0, 0, {-13.5f, 1.1f, -136.25f, 0}, {0, 0, 0, 0}, 0, 0},
    {"yz01.bin", nullptr, 0, 0, {-13.5f, 1.1f, -95.49f, 0}, {0, 0, 0, 0}, 0, 0},
    {"yz01.bin", nullptr, 0, 0, {-153.57f, 4.38f, 222.7f, 0}, {0, -23.16f, 0, 0}, 3, 0},
    {"yz01.bin", nullptr, 0, 0, {-157.68f, 4.24f, 185.9f, 0}, {0, -17.36f, 0, 0}, 3, 0},
    {"yz01.bin", nullptr, 0, 0, {-169.17f, 4.09f, 149, 0}, {0, -17.82f, 0, 0}, 3, 0},
    {"yz01.bin", nullptr, 0, 0, {-185.81f, 3.94f, 113.85f, 0}, {0, -33.1f, 0, 0}, 3, 0},
    {"yz01.bin", nullptr, 0, 0, {-207.21f, 3.79f, 82.27f, 0}, {0, -44.79f, 0, 0}, 3, 0},
    {"yz01.bin", nullptr, 0, 0, {-330.21f, 2.86f, -82.05f, 0}, {0, 3.66f, 0, 0}, 4, 0},
    {"yz01.bin", nullptr, 0, 0, {-333.35f, 2.71f, -121.79f, 0}, {0, 5.39f, 0, 0}, 4, 0},
    {"yz01.bin", nullptr, 0, 0, {-333.77f, 2.56f, -161.56f, 0}, {0, 8.67f, 0, 0}, 4, 0},
    {"yz01.bin", nullptr, 0, 0, {-331.02f, 2.42f, -200.97f, 0}, {0, 13.04f, 0, 0}, 4, 0},
    {"yz01.bin", nullptr, 0, 0, {-323.97f, 2.28f, -239.28f, 0}, {0, 11.93f, 0, 0}, 4, 0},
    {"yz01.bin", nullptr, 0, 0, {-229.48f, 1.57f, -464.62f, 0}, {0, 23.9f, 0, 0}, 5, 0},
    {"yz01.bin", nullptr, 0, 0, {-191.58f, 1.47f, -489.19f, 0}, {0, 15.5f, 0, 0}, 5, 0},
    {"yz01.bin", nullptr, 0, 0, {-148.7f, 1.4f, -500.64f, 0}, {0, 9.55f, 0, 0}, 5, 0},
    {"yz01.bin", nullptr, 0, 0, {-104.98f, 1.33f, -501.08f, 0}, {0, 8.17f, 0, 0}, 5, 0},
    {"yz01.bin", nullptr, 0, 0, {-61.44f, 1.26f, -491.18f, 0}, {0, 17.09f, 0, 0}, 5, 0},
    kEnd,
};
// Six rows, all in section 3. The line starts beside the rows that kYzCourse3 puts in section 7 (z
// 334.23 here, 334.05 there) and runs on to z 172.71, well past where that table ends. It is a
// separate list, so a change to one is not seen in the other mode.
const ObjPlacement kYzCourse3Two[] = {
    {"yz01.bin", nullptr, 0, 0, {-318.82f, 5.43f, 334.23f, 0}, {0, 25.27f, 0, 0}, 3, 0},
    {"yz01.bin", nullptr, 0, 0, {-339.07f, 4.54f, 312.04f, 0}, {0, 13.05f, 0, 0}, 3, 0},
    {"yz01.bin", nullptr, 0, 0, {-349.68f, 3.67f, 280.56f, 0}, {0, 1.39f, 0, 0}, 3, 0},
    {"yz01.bin", nullptr, 0, 0, {-356.71f, 2.87f, 245.09f, 0}, {0, 0.45f, 0, 0}, 3, 0},
    {"yz02.bin", nullptr, 0, 0, {-362.26f, 2.18f, 209.02f, 0}, {0, 0.48f, 0, 0}, 3, 0},
    {"yz02.bin", nullptr, 0, 0, {-366.75f, 1.64f, 172.71f, 0}, {0, 0.89f, 0, 0}, 3, 0},
    kEnd,
};
// Three rows about 69 apart in z, against about 20.6 in the one-screen table. The last, at z
// -251.21, lies within the stretch that kYzCourse4 gives to section 9, but is in section 4 here.
const ObjPlacement kYzCourse4Two[] = {
    {"yz02.bin", nullptr, 0, 0, {-322.93f, 2.22f, -113.61f, 0}, {0, 4.94f, 0, 0}, 4, 0},
    {"yz02.bin", nullptr, 0, 0, {-330.01f, 1.55f, -182.39f, 0}, {0, 5.39f, 0, 0}, 4, 0},
    {"yz02.bin", nullptr, 0, 0, {-328.61f, 1.13f, -251.21f, 0}, {0, 10.32f, 0, 0}, 4, 0},
    kEnd,
};
// Each row names two models, and kind is 6 as in the other tables here that pair two models. The
// rotation turns with the row from 150.07 to 173.12 degrees. The six rows are repeated in
// kCowCourse1Two, so a change of place has to be made in both.
const ObjPlacement kCowCourse1[] = {
    {"cow.bin", "cow_s.bin", 6, 0, {-180.31f, 3.53f, 279.06f, 0}, {0, 150.07f, 0, 0}, 7, 0},
    {"cow.bin", "cow_s.bin", 6, 0, {-175.72f, 3.47f, 262.53f, 0}, {0, 152.31f, 0, 0}, 7, 0},
    {"cow.bin", "cow_s.bin", 6, 0, {-173.35f, 3.46f, 260.13f, 0}, {0, 153, 0, 0}, 7, 0},
    {"cow.bin", "cow_s.bin", 6, 0, {-161.53f, 3.38f, 243.17f, 0}, {0, 160.38f, 0, 0}, 7, 0},
    {"cow.bin", "cow_s.bin", 6, 0, {-162.73f, 3.33f, 228.34f, 0}, {0, 170.37f, 0, 0}, 7, 0},
    {"cow.bin", "cow_s.bin", 6, 0, {-161.38f, 3.31f, 226.04f, 0}, {0, 173.12f, 0, 0}, 7, 0},
    kEnd,
};
// The same six places and angles as kCowCourse1; only the section differs, 3 in place of 7.
// Leaving 7 here would tie the rows to a section number of the one-screen division.
const ObjPlacement kCowCourse1Two[] = {
    {"cow.bin", "cow_s.bin", 6, 0, {-180.31f, 3.53f, 279.06f, 0}, {0, 150.07f, 0, 0}, 3, 0},
    {"cow.bin", "cow_s.bin", 6, 0, {-175.72f, 3.47f, 262.53f, 0}, {0, 152.31f, 0, 0}, 3, 0},
    {"cow.bin", "cow_s.bin", 6, 0, {-173.35f, 3.46f, 260.13f, 0}, {0, 153, 0, 0}, 3, 0},
    {"cow.bin", "cow_s.bin", 6, 0, {-161.53f, 3.38f, 243.17f, 0}, {0, 160.38f, 0, 0}, 3, 0},
    {"cow.bin", "cow_s.bin", 6, 0, {-162.73f, 3.33f, 228.34f, 0}, {0, 170.37f, 0, 0}, 3, 0},
    {"cow.bin", "cow_s.bin", 6, 0, {-161.38f, 3.31f, 226.04f, 0}, {0, 173.12f, 0, 0}, 3, 0},
    kEnd,
};
// A table of one row still needs its kEnd: MapObj_RowCount reads the second row to learn that the
// count is 1.
const ObjPlacement kGateCourse1[] = {
    {"gate00.bin", nullptr, 0, 0, {-255.07f, 0.74f, -363.51f, 0}, {0, -30.73f, 0, 0}, 11, 0},
    kEnd,
};
// The same place and angle as kGateCourse1, with section 5 in place of 11. Move the two together,
// or the object will stand in different places in the two modes.
const ObjPlacement kGateCourse1Two[] = {
    {"gate00.bin", nullptr, 0, 0, {-255.07f, 0.74f, -363.51f, 0}, {0, -30.73f, 0, 0}, 5, 0},
    kEnd,
};
// 68 identical rows. What the table gives is the model name and the number of instances, as the
// position tells no row from another: 9999 on every axis is far outside the other tables, whose
// coordinates stay within 600 of zero. Since the names are not null, MapObj_RowCount counts all
// 68, so adding or removing a row changes the instance count. There is no two-player table, and
// that lookup gives null.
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
// Six rows in section 0, each with two models and kind 6. kToriBCourse1 has the same places and
// angles row for row and differs only in the model names, so an edit to a place here belongs there
// too. kTables lists this array under one-screen play only.
const ObjPlacement kToriACourse1[] = {
    {"tori00a.bin", "tori00b.bin", 6, 0, {-15.57f, 0.02f, -303.9f, 0}, {0, 24.09f, 0, 0}, 0, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {-17.92f, 0.02f, -300.45f, 0}, {0, 24.63f, 0, 0}, 0, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {-15.6f, 0.02f, -298.38f, 0}, {0, 24.96f, 0, 0}, 0, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {-17.9f, 0.02f, -294.83f, 0}, {0, 25.72f, 0, 0}, 0, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {-17.16f, 0.02f, -291, 0}, {0, 26.63f, 0, 0}, 0, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {-19.75f, 0.02f, -289.22f, 0}, {0, 27.14f, 0, 0}, 0, 0},
    kEnd,
};
// Row n stands exactly where row n of kToriACourse1 stands. The two sets are separate types in
// kTables, so a caller wanting both has to look up kObjTableToriA and kObjTableToriB in turn.
const ObjPlacement kToriBCourse1[] = {
    {"tori01a.bin", "tori01b.bin", 6, 0, {-15.57f, 0.02f, -303.9f, 0}, {0, 24.09f, 0, 0}, 0, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {-17.92f, 0.02f, -300.45f, 0}, {0, 24.63f, 0, 0}, 0, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {-15.6f, 0.02f, -298.38f, 0}, {0, 24.96f, 0, 0}, 0, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {-17.9f, 0.02f, -294.83f, 0}, {0, 25.72f, 0, 0}, 0, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {-17.16f, 0.02f, -291, 0}, {0, 26.63f, 0, 0}, 0, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {-19.75f, 0.02f, -289.22f, 0}, {0, 27.14f, 0, 0}, 0, 0},
    kEnd,
};
// Six rows in section 10 at y 0, which the sign change leaves at 0 in the world. The angles run
// from -174.74 to -176.33 degrees, so the rows face nearly opposite to the stored z direction. The
// places are shared with kToriBCourse2.
const ObjPlacement kToriACourse2[] = {
    {"tori00a.bin", "tori00b.bin", 6, 0, {-335.19f, 0, 94.73f, 0}, {0, -174.74f, 0, 0}, 10, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {-338.66f, 0, 93.28f, 0}, {0, -175.06f, 0, 0}, 10, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {-337.52f, 0, 90.53f, 0}, {0, -175.26f, 0, 0}, 10, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {-340.98f, 0, 89.03f, 0}, {0, -175.64f, 0, 0}, 10, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {-341.96f, 0, 85.81f, 0}, {0, -176.06f, 0, 0}, 10, 0},
    {"tori00a.bin", "tori00b.bin", 6, 0, {-344.93f, 0, 85.85f, 0}, {0, -176.33f, 0, 0}, 10, 0},
    kEnd,
};
// Repeats the places, angles and section of kToriACourse2 with the other pair of models. As with
// course 1, the two arrays have to be kept in step by hand.
const ObjPlacement kToriBCourse2[] = {
    {"tori01a.bin", "tori01b.bin", 6, 0, {-335.19f, 0, 94.73f, 0}, {0, -174.74f, 0, 0}, 10, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {-338.66f, 0, 93.28f, 0}, {0, -175.06f, 0, 0}, 10, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {-337.52f, 0, 90.53f, 0}, {0, -175.26f, 0, 0}, 10, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {-340.98f, 0, 89.03f, 0}, {0, -175.64f, 0, 0}, 10, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {-341.96f, 0, 85.81f, 0}, {0, -176.06f, 0, 0}, 10, 0},
    {"tori01a.bin", "tori01b.bin", 6, 0, {-344.93f, 0, 85.85f, 0}, {0, -176.33f, 0, 0}, 10, 0},
    kEnd,
};
// Unlike the tables that repeat one model, this one mixes four, and the kind value, 1 to 4, tells
// the rows apart; a reordered row must keep its own kind. The second and third rows share x, z and
// the angle of 150.06 and differ by 6 in y (8.45 and 2.45), so they stand one over the other and
// should be moved together. All four have wide set, so they are also shown from the sections next
// to 12 and 13.
const ObjPlacement kKanCourse0[] = {
    {"kan.bin", nullptr, 1, 0, {-137.6f, 13.06f, -389.77f, 0}, {0, -128.4f, 0, 0}, 12, 1},
    {"guru_u.bin", nullptr, 2, 0, {-41.46f, 8.45f, -514.19f, 0}, {0, 150.06f, 0, 0}, 13, 1},
    {"guru_d.bin", nullptr, 3, 0, {-41.46f, 2.45f, -514.19f, 0}, {0, 150.06f, 0, 0}, 13, 1},
    {"hune.bin", nullptr, 4, 0, {14.93f, 7.22f, -445.65f, 0}, {0, 29.64f, 0, 0}, 13, 1},
    kEnd,
};
// The same object type as kKanCourse0, but with kind 5, which no row of that table uses. With wide
// at 0 the row does not get the showing from neighbouring sections that the course 0 rows have.
const ObjPlacement kKanCourse1[] = {
    {"hu00.bin", nullptr, 5, 0, {-100.93f, 13.24f, 201.95f, 0}, {0, -84.33f, 0, 0}, 7, 0},
    kEnd,
};
// Seven rows of kind 7 in sections 4, 5 and 9. The stored y falls from 4.5 to 2.06 over the table,
// so each row carries its own height and cannot take that of the row before it when moved.
const ObjPlacement kYsCourse1[] = {
    {"ys_s.bin", nullptr, 7, 0, {-16.09f, 4.5f, 382.29f, 0}, {0, 1.2f, 0, 0}, 4, 0},
    {"ys_s.bin", nullptr, 7, 0, {21.14f, 4.5f, 406.9f, 0}, {0, -5.27f, 0, 0}, 4, 0},
    {"ys_s.bin", nullptr, 7, 0, {-20.32f, 4.48f, 424.28f, 0}, {0, -11.64f, 0, 0}, 4, 0},
    {"ys_s.bin", nullptr, 7, 0, {-85.07f, 4.33f, 505.78f, 0}, {0, -74.27f, 0, 0}, 5, 0},
    {"ys_s.bin", nullptr, 7, 0, {-112.85f, 4.27f, 549.27f, 0}, {0, -85.81f, 0, 0}, 5, 0},
    {"ys_s.bin", nullptr, 7, 0, {-300.59f, 2.2f, 16.01f, 0}, {0, -147.9f, 0, 0}, 9, 0},
    {"ys_s.bin", nullptr, 7, 0, {-347.81f, 2.06f, -0.93f, 0}, {0, -163.7f, 0, 0}, 9, 0},
    kEnd,
};
// Has as many rows as kYsCourse1 but at other places, so the two cannot be matched row by row.
// Section 4 appears in both and means different ground: there it holds rows at z 382 to 424, here
// rows at z -108 to -213.
const ObjPlacement kYsCourse1Two[] = {
    {"ys_s.bin", nullptr, 7, 0, {-97.81f, 4.31f, 508.86f, 0}, {0, -78.61f, 0, 0}, 2, 0},
    {"ys_s.bin", nullptr, 7, 0, {-136.94f, 4.24f, 548.81f, 0}, {0, -97.16f, 0, 0}, 2, 0},
    {"ys_s.bin", nullptr, 7, 0, {-153.16f, 4.16f, 499.27f, 0}, {0, -144.64f, 0, 0}, 2, 0},
    {"ys_s.bin", nullptr, 7, 0, {-204.01f, 4.07f, 479.46f, 0}, {0, -161.77f, 0, 0}, 2, 0},
    {"ys_s.bin", nullptr, 7, 0, {-327.11f, 1.67f, -108.88f, 0}, {0, -176.14f, 0, 0}, 4, 0},
    {"ys_s.bin", nullptr, 7, 0, {-366.26f, 1.48f, -162.42f, 0}, {0, 178.48f, 0, 0}, 4, 0},
    {"ys_s.bin", nullptr, 7, 0, {-323.8f, 1.29f, -213.02f, 0}, {0, 170.91f, 0, 0}, 4, 0},
    kEnd,
};
// Four rows at one and the same position, angle and section, so only the row order and the model
// name tell them apart. The first and last name the same model and still count as two instances,
// because MapObj_RowCount does not merge equal rows.
const ObjPlacement kYachtCourse2[] = {
    {"yot00.bin", nullptr, 0, 0, {0, 0, 93.02f, 0}, {0, -180, 0, 0}, 5, 0},
    {"yot01.bin", nullptr, 0, 0, {0, 0, 93.02f, 0}, {0, -180, 0, 0}, 5, 0},
    {"yot02.bin", nullptr, 0, 0, {0, 0, 93.02f, 0}, {0, -180, 0, 0}, 5, 0},
    {"yot00.bin", nullptr, 0, 0, {0, 0, 93.02f, 0}, {0, -180, 0, 0}, 5, 0},
    kEnd,
};
// Again four rows at one point, this time with four different models. Here wide is 1, so the rows
// are also shown from the sections next to 9, whereas the course 2 rows have it at 0.
const ObjPlacement kYachtCourse4[] = {
    {"yot00.bin", nullptr, 0, 0, {0, 0, 94.64f, 0}, {0, -180, 0, 0}, 9, 1},
    {"yot01.bin", nullptr, 0, 0, {0, 0, 94.64f, 0}, {0, -180, 0, 0}, 9, 1},
    {"yot02.bin", nullptr, 0, 0, {0, 0, 94.64f, 0}, {0, -180, 0, 0}, 9, 1},
    {"yot03.bin", nullptr, 0, 0, {0, 0, 94.64f, 0}, {0, -180, 0, 0}, 9, 1},
    kEnd,
};
// 21 rows with two models each, in sections 2, 3, 6, 7 and 10. In sections 2 and 3 the rows
// alternate between x -26.5 and 26.5 about 30.57 apart in z: 10.04, 40.61, 71.18, 101.75. A row
// inserted there breaks the alternation unless the ones after it are switched over. Later rows
// follow the bends and carry their own x and angle.
const ObjPlacement kYashiCourse1[] = {
    {"yashi.bin", "yashi_s.bin", 6, 0, {-26.5f, 0.05f, 10.04f, 0}, {0, 180, 0, 0}, 2, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {26.5f, 0.13f, 40.61f, 0}, {0, 180, 0, 0}, 2, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-26.5f, 0.35f, 71.18f, 0}, {0, 180, 0, 0}, 2, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {26.5f, 0.96f, 101.75f, 0}, {0, 180, 0, 0}, 2, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-26.5f, 3.52f, 184.73f, 0}, {0, 180, 0, 0}, 3, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {26.5f, 4.12f, 215.29f, 0}, {0, 179.27f, 0, 0}, 3, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-26.5f, 4.52f, 245.86f, 0}, {0, 176.31f, 0, 0}, 3, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {26.5f, 4.62f, 276.43f, 0}, {0, 177.73f, 0, 0}, 3, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-162.51f, 4.06f, 459.78f, 0}, {0, -172.19f, 0, 0}, 6, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-219.81f, 3.99f, 449.11f, 0}, {0, -170.93f, 0, 0}, 6, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-171.68f, 3.93f, 415.99f, 0}, {0, -164.36f, 0, 0}, 6, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-226.6f, 3.86f, 396.5f, 0}, {0, -151.44f, 0, 0}, 6, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-173.6f, 3.8f, 372.43f, 0}, {0, -149.8f, 0, 0}, 6, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-147.32f, 3.57f, 310.84f, 0}, {0, 173.96f, 0, 0}, 7, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-178.79f, 3.46f, 258.68f, 0}, {0, 151.78f, 0, 0}, 7, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-118.06f, 3.36f, 250.09f, 0}, {0, 149.06f, 0, 0}, 7, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-166.68f, 3.26f, 213.89f, 0}, {0, 159.88f, 0, 0}, 7, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-320.12f, 1.64f, -117.5f, 0}, {0, -174.93f, 0, 0}, 10, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-373.94f, 1.54f, -146.59f, 0}, {0, -172.86f, 0, 0}, 10, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-320.17f, 1.43f, -175.76f, 0}, {0, -169.28f, 0, 0}, 10, 0},
    {"yashi.bin", "yashi_s.bin", 6, 0, {-370.07f, 1.32f, -211.1f, 0}, {0, -166.74f, 0, 0}, 10, 0},
    kEnd,
};
// Three rows of kind 8, all in section 12 and with wide set, which shows them from the
// neighbouring sections as well. Course 0 has no two-player entry for this type.
const ObjPlacement kSyaCourse0[] = {
    {"sya.bin", nullptr, 8, 0, {-176.3f, 6.24f, -382.22f, 0}, {0, 150.6f, 0, 0}, 12, 1},
    {"sya.bin", nullptr, 8, 0, {-190.89f, 6.06f, -432.01f, 0}, {0, 141.6f, 0, 0}, 12, 1},
    {"sya.bin", nullptr, 8, 0, {-139.12f, 5.9f, -429.09f, 0}, {0, 132.36f, 0, 0}, 12, 1},
    kEnd,
};

// [type][course][two-player]: the table, null for none.
const ObjPlacement* const kTables[kObjTableTypes][kObjTableCourses][2] = {
    /* yz */ {{}, {kYzCourse1, kYzCourse1Two}, {}, {kYzCourse3, kYzCourse3Two}, {kYzCourse4, kYzCourse4Two}, {}},
    /* Cow */ {{}, {kCowCourse1, kCowCourse1Two}, {}, {}, {}, {}},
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

// The result is either null or a table with at least one row before its end, since an empty {}
// entry in kTables is filled with nulls. There is no falling back between modes: kObjTableToriA on
// course 1 gives six rows for one screen and null for two players, so a caller must be ready for
// null even with valid arguments.
const ObjPlacement* MapObj_Placements(int32_t type, int32_t course, int32_t twoPlayer) {
  // Has to come before the lookup, as kTables is a plain array and a bad index would read outside
  // it. kObjTableTypes is the number of types, so it is itself refused; courses 0 to 5 pass and 6
  // does not.
  if (type < 0 || type >= kObjTableTypes || course < 0 || course >= kObjTableCourses) return nullptr;
  // Any value other than 0 means two-player, so 2 or -1 selects the same column as 1 and cannot
  // index past the pair. For kObjTableYz and course 1, twoPlayer 0 gives kYzCourse1 and 2 gives
  // kYzCourse1Two.
  return kTables[type][course][twoPlayer != 0 ? 1 : 0];
}

// Counts afresh at each call, so a caller that loops over the rows does better to keep the result.
// The table must end with a kEnd row, as there is no other bound. For kGateCourse1 the first row
// is counted, the second has both names null, and the result is 1.
int32_t MapObj_RowCount(const ObjPlacement* table) {
  int32_t n = 0;
  // Lets the result of MapObj_Placements be passed straight in: a course without the object gives
  // null there and 0 rows here. The loop below needs both names null to stop, so a row with only
  // one of its two models still counts.
  if (table == nullptr) return 0;
  while (table[n].model0 != nullptr || table[n].model1 != nullptr) ++n;
  // n is also the index of the terminating row, so valid rows are 0 to n - 1.
  return n;
}
