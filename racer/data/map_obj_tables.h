// The course objects' placement tables: per object type, course and screen mode the rows the
// objects are made from, and the model files they name. The course objects read them at the
// race's set-up, and the sample-disc writer reads the model names.
//
// Placement coordinates are the course data's own: a row at (x, y, z, w) stands in the world at
// (x, -y, -z, -w); rotations are degrees about x, y and z.
#pragma once

#include <cstdint>

// One placement row. A table ends with a row whose two names are both null; the rows before it
// give the instances (the longer of the leading runs of model 0 names and of model 1 names).
struct ObjPlacement {
  const char* model0;  // model file name, or null
  const char* model1;  // second model file name (a far or alternate model), or null
  int32_t kind;        // only the low byte (signed) is read: type-specific
  int32_t zero;
  float position[4];
  float rotation[4];   // degrees about x, y, z; the fourth value 0
  int32_t section;     // the course section of the row; -1 in the terminating row
  int32_t wide;        // 1: also shown from the neighbouring sections
};

// The tables, one per object type; tori have two groups of their own.
enum ObjTableType : int32_t {
  kObjTableYz,
  kObjTableCow,
  kObjTableGate,
  kObjTableToriA,
  kObjTableToriB,
  kObjTableYacht,
  kObjTableYashi,
  kObjTableKan,
  kObjTableYaMi,
  kObjTableYs,
  kObjTableSya,
  kObjTableTypes
};

constexpr int32_t kObjTableCourses = 6;

// The table of a type for a course 0..5 in one-screen (twoPlayer 0) or two-player play; null
// when that course and mode have none (and for a type or course out of range).
const ObjPlacement* MapObj_Placements(int32_t type, int32_t course, int32_t twoPlayer);
// The rows of a table before its terminating row.
int32_t MapObj_RowCount(const ObjPlacement* table);
