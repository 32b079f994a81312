// The picture sets of the machine drawing: the base set and one set per
// device option, each a list of records {codes, further placements}; every
// record starts with the placements of the set's default record.
#include "statusdata/status_pictures.h"

namespace quodat {
namespace {

// Static tables that tie status codes to the pictures drawn for them. Each table belongs to one
// option number and opens with a kDefault record naming the set's own picture; the records after
// it add marks for particular codes. kSets pairs each table with its option, 0 standing for the
// base set, and PictureSets hands that array out. The data is constant and shared by all callers.
constexpr const char* kDefault = "STATUS_DEFAULT_BMP";

// One string holds several codes parted by blanks. Where a string runs over two source lines the
// compiler joins the pieces, so the blank before the closing quote matters: without it 340201 and
// 440101 would merge into 340201440101.
const PictureRecord kBase[] = {
    {kDefault, {{"BM_BASE", 0, 0, 1}}},
    {"4294967042", {{"BM_POWEROFF", 0, 0, 250}}},
    {"40910 40911 40912 40913 40914 40915 40916 40902 450yy 340101 640101 640200 640201 610002 540101 340201 "
     "440101",
     {{"BM_CAUTION", 0, 0, 250}}},
    {"40130 40200 42019 40159 40139", {{"BM_POINT_8", 147, 66, 106}}},
    {"462yy 472yy 482yy 412yy 41200", {{"BM_POINT_3", 147, 110, 114}}},
    {"463yy 473yy 483yy 413yy 41300", {{"BM_POINT_3", 147, 123, 116}}},
    {"411yy 41100", {{"BM_POINT_5", 236, 86, 108}}},
    {"40722 40723", {{"BM_CAUTION", 0, 0, 246}, {"BM_SERVICE", 0, 0, 248}}},
    {"40300", {{"BM_POINT_7", 167, 41, 102}}},
    {"40012 40013 40014 40015 40205 40132 40133 40134 40135", {{"BM_POINT_9", 212, 41, 104}}},
    {"40011 40800 40801 50199 40763 40023 40029", {{"BM_SERVICE", 0, 0, 250}}},
    {"40261 42009", {{"BM_POINT_1", 135, 50, 122}}},
    {"40201 42000", {{"BM_POINT_10", 229, 126, 110}}},
    {"40204 40100 42001 40157", {{"BM_POINT_6", 117, 54, 124}}},
    {"50101 50102 50103 50115 50108 50112 50113 50109 50105 50114 10075 10074 10073 10072 30032 30740 30763 "
     "30722 30723 630001 550001 30746 30418 30408 10032",
     {{"BM_CAUTION", 0, 0, 248}}},
    {"30015 30014 30013", {{"BM_POINT_9", 212, 41, 248}}},
};

const PictureRecord kBank1[] = {
    {kDefault, {{"BM_BANK_1", 0, 0, 10}}},
    {"464yy 474yy 484yy 414yy 41400", {{"BM_POINT_3", 147, 136, 118}}},
    {"40724", {{"BM_CAUTION", 0, 0, 246}, {"BM_SERVICE", 0, 0, 248}}},
    {"40210 42008", {{"BM_POINT_10", 229, 139, 112}}},
    {"30724", {{"BM_CAUTION", 0, 0, 248}}},
};

// The rows for 464yy and 40210 are the same as in kBank1, so a change there belongs here too. Code
// 40724 differs: kBank1 gives it caution and service, while here that pair belongs to 40725.
const PictureRecord kBank2[] = {
    {kDefault, {{"BM_BANK_2", 0, 0, 20}}},
    {"464yy 474yy 484yy 414yy 41400", {{"BM_POINT_3", 147, 136, 118}}},
    {"465yy 475yy 485yy 415yy 41500", {{"BM_POINT_3", 147, 149, 120}}},
    {"40724", {{"BM_CAUTION", 0, 0, 250}}},
    {"40725", {{"BM_CAUTION", 0, 0, 246}, {"BM_SERVICE", 0, 0, 248}}},
    {"40210 42008", {{"BM_POINT_10", 229, 139, 112}}},
    {"30724 30725", {{"BM_CAUTION", 0, 0, 248}}},
};

const PictureRecord kLct[] = {
    {kDefault, {{"BM_LCT", 0, 0, 30}}},
    {"460yy 470yy 480yy 410yy 41000", {{"BM_POINT_4", 147, 136, 118}}},
    {"40721", {{"BM_CAUTION", 0, 0, 246}, {"BM_SERVICE", 0, 0, 248}}},
    {"40210 42008", {{"BM_POINT_10", 229, 139, 112}}},
    {"30721", {{"BM_CAUTION", 0, 0, 248}}},
};

const PictureRecord kAdf[] = {
    {kDefault, {{"BM_ADF", 0, 0, 40}}},
    {"240101 242001", {{"BM_POINT_11", 148, 3, 100}}},
};

// A record whose codes end in "!" draws the caution mark without the table:
// it leaves out the default record's second placement.
const PictureRecord kFinisher1[] = {
    {kDefault, {{"BM_FIN1A", 0, 0, 50}, {"BM_TABLE", 0, 0, 80}}},
    {"40540 40392 40490 40242 42005", {{"BM_POINT_2", 82, 40, 130}}},
    {"40340", {{"BM_POINT_5", 56, 22, 132}}},
    {"40341", {{"BM_POINT_5", 56, 53, 134}}},
    {"40244", {{"BM_POINT_12", 125, 39, 128}}},
    {"40243", {{"BM_POINT_12", 111, 25, 126}}},
    {"40156", {{"BM_POINT_20", 57, 35, 142}}},
    {"30744!", {{"BM_CAUTION", 0, 0, 248}}},
};

const PictureRecord kLeftTrays[] = {
    {kDefault, {{"BM_LEFT12", 0, 0, 60}}},
};

// Code 42005 marks three points at once. Its points 13 and 17 match the placements of 40490 and
// 40243, but point 16 stands at 135, 99 and not at 135, 73 as for 40392.
const PictureRecord kFinisher2[] = {
    {kDefault, {{"BM_FIN2A", 0, 0, 70}, {"BM_TABLE", 0, 0, 80}}},
    {"40540", {{"BM_POINT_18", 82, 64, 134}}},
    {"40392", {{"BM_POINT_16", 135, 73, 128}}},
    {"40490 40242", {{"BM_POINT_13", 88, 75, 132}}},
    {"40341", {{"BM_POINT_14", 56, 64, 138}}},
    {"40343", {{"BM_POINT_15", 89, 108, 140}}},
    {"40243", {{"BM_POINT_17", 84, 56, 126}}},
    {"40156", {{"BM_POINT_19", 59, 60, 142}}},
    {"42005", {{"BM_POINT_13", 88, 75, 132}, {"BM_POINT_16", 135, 99, 130}, {"BM_POINT_17", 84, 56, 126}}},
    {"30744!", {{"BM_CAUTION", 0, 0, 248}}},
};

// Taking the array by reference lets N be deduced, so rows can be added without keeping a count;
// kAdf gives 2.
template <size_t N>
constexpr PictureSet Set(uint16_t option, const PictureRecord (&r)[N]) {
  return {option, r, N};
}

// Options 101, 102, 104, 33, 204 and 26 are the numbers DeviceOption adds in pjl_reply.cpp, so
// both places must change together. A new table can be reached only through a row here.
const PictureSet kSets[] = {
    Set(0, kBase), Set(101, kBank1),    Set(102, kBank2),     Set(104, kLct),
    Set(4, kAdf),  Set(33, kFinisher1), Set(204, kLeftTrays), Set(26, kFinisher2),
};

}  // namespace

// The count is overwritten, now with 8. The array has static storage, so the caller must not free
// it.
const PictureSet* PictureSets(size_t& count) {
  count = std::size(kSets);
  return kSets;
}

}  // namespace quodat
