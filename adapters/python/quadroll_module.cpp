// The Python module `quadroll`: the roll drawn on the caller's own pixel
// buffers (numpy arrays, memoryviews, anything with the buffer protocol),
// through the renderer's 3- and 4-byte frame forms, so a frame equals the
// one the module draws for `quadroll render`.
//
//   render(from_, to, progress, style="horizontal", reverse=False, rect=None, out=None,
//          mirror="none", keep_alpha=False)
//   frames(from_, to, n, style="horizontal", reverse=False, rect=None, out=None,
//          mirror="none", easing="linear", keep_alpha=False)
//   eased_progress(t, easing="linear")
//
// Pictures are (H, W, 3) or (H, W, 4) uint8, top row first, pixels packed
// within a row (strides (any, C, 1)); rows may lie any distance apart, in
// either direction. With 4 channels the roll's alpha is 0xFF. rect is
// (x, y, width, height) from the top-left corner, as `quadroll render
// --rect` takes it; outside it the output shows from_. The output is `out`
// (returned as given) or a new numpy array (a memoryview over a bytearray
// when numpy cannot be imported). frames yields frame i of n at progress
// i / (n - 1), computed as the host program computes it, or at e(i / (n - 1))
// with an easing (render/easing.h); render takes the progress as given.
//
// mirror (render/mirror.h) draws the mirror of the frame of the mirrored
// pictures, inside the rectangle, as `quadroll render --mirror` does.
// keep_alpha (4 channels only) gives every pixel the alpha of the source
// pixel it shows, as `quadroll render --alpha` does (render/rgba_options.h).
// With neither, the frame is drawn as it always was.
//
// Drawing reads the inputs in place: no copy, unless an input's rows lie
// another distance apart than the output's (the renderer takes one row step
// for all three), when that input is first copied to the output's layout.
// The GIL is released while pixels are copied or drawn; the buffers stay
// locked by their views meanwhile.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "quadroll_version.h"
#include "render/easing.h"
#include "render/even_progress.h"
#include "render/four_piece.h"
#include "render/frame.h"
#include "render/mirror.h"
#include "render/rgba_frame.h"
#include "render/rgba_options.h"

namespace {

// ---- buffers

// A Py_buffer released when it goes out of scope.
struct View {
    Py_buffer buffer{};
    bool held = false;
    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    ~View() {
        if (held) PyBuffer_Release(&buffer);
    }
};

// One picture: its shape and where its rows are.
struct Picture {
    uint8_t* top = nullptr;   // first byte of row 0 (the top row)
    Py_ssize_t height = 0, width = 0, channels = 0;
    Py_ssize_t rowStep = 0;   // bytes from one row to the next, any sign
    uintptr_t low = 0, high = 0;  // the bytes the picture spans, [low, high)
};

bool IsUint8Format(const char* format) {
    if (format == nullptr) return true;  // unformatted buffers are bytes
    if (*format == '@' || *format == '=' || *format == '<' || *format == '>' || *format == '!' || *format == '|')
        ++format;
    return std::strcmp(format, "B") == 0;
}

// Fills view and picture from obj; sets a Python error and returns false
// when obj is no (H, W, 3|4) uint8 picture with packed pixels.
bool GetPicture(PyObject* obj, const char* name, bool writable, View* view, Picture* picture) {
    if (PyObject_GetBuffer(obj, &view->buffer, writable ? PyBUF_RECORDS : PyBUF_RECORDS_RO) != 0) {
        if (PyErr_ExceptionMatches(PyExc_BufferError) || PyErr_ExceptionMatches(PyExc_TypeError)) {
            PyErr_Clear();
            PyErr_Format(PyExc_TypeError, "%s: expected a%s (H, W, 3) or (H, W, 4) uint8 buffer, got %.200s", name,
                         writable ? " writable" : "", Py_TYPE(obj)->tp_name);
        }
        return false;
    }
    view->held = true;
    const Py_buffer& b = view->buffer;
    if (b.itemsize != 1 || !IsUint8Format(b.format)) {
        PyErr_Format(PyExc_TypeError, "%s: expected uint8 pixels, got items of format '%s' (%zd bytes)", name,
                     b.format ? b.format : "B", b.itemsize);
        return false;
    }
    if (b.ndim != 3) {
        PyErr_Format(PyExc_ValueError, "%s: expected shape (H, W, 3) or (H, W, 4), got %d dimension%s", name, b.ndim,
                     b.ndim == 1 ? "" : "s");
        return false;
    }
    if (b.shape[2] != 3 && b.shape[2] != 4) {
        PyErr_Format(PyExc_ValueError, "%s: expected shape (H, W, 3) or (H, W, 4), got (%zd, %zd, %zd)", name,
                     b.shape[0], b.shape[1], b.shape[2]);
        return false;
    }
    picture->height = b.shape[0];
    picture->width = b.shape[1];
    picture->channels = b.shape[2];
    const Py_ssize_t rowStep = b.strides[0], pixelStep = b.strides[1], channelStep = b.strides[2];
    if (channelStep != 1 || pixelStep != picture->channels) {
        PyErr_Format(PyExc_ValueError,
                     "%s: pixels must be packed within a row (strides (any, %zd, 1)), got strides (%zd, %zd, %zd)",
                     name, picture->channels, rowStep, pixelStep, channelStep);
        return false;
    }
    const Py_ssize_t rowBytes = picture->width * picture->channels;
    if (picture->height > 1 && (rowStep > -rowBytes && rowStep < rowBytes)) {
        PyErr_Format(PyExc_ValueError, "%s: rows overlap (row stride %zd, rows of %zd bytes)", name, rowStep,
                     rowBytes);
        return false;
    }
    if (picture->height > INT32_MAX || picture->width > INT32_MAX / 4) {
        PyErr_Format(PyExc_ValueError, "%s: %zd x %zd pixels is too large", name, picture->width, picture->height);
        return false;
    }
    picture->top = static_cast<uint8_t*>(b.buf);
    picture->rowStep = picture->height > 1 ? rowStep : rowBytes;
    const auto first = reinterpret_cast<uintptr_t>(b.buf);
    const Py_ssize_t span = picture->height > 0 ? (picture->height - 1) * picture->rowStep : 0;
    picture->low = span < 0 ? first - static_cast<uintptr_t>(-span) : first;
    picture->high = (span < 0 ? first : first + static_cast<uintptr_t>(span)) + static_cast<uintptr_t>(rowBytes);
    return true;
}

bool Overlap(const Picture& a, const Picture& b) {
    if (a.width == 0 || a.height == 0 || b.width == 0 || b.height == 0) return false;
    return a.low < b.high && b.low < a.high;
}

// ---- the request

struct Request {
    quadroll::RollStyle style = quadroll::RollStyle::kHorizontal;
    bool reverse = false;
    bool wholePicture = true;
    long rect[4] = {0, 0, 0, 0};  // x, y, width, height from the top-left
    quadroll::Mirror mirror = quadroll::Mirror::kNone;
    quadroll::Easing easing = quadroll::Easing::kLinear;  // frames() only
    bool keepAlpha = false;
};

// name: one of the names NAMES lists (text); sets a Python error otherwise.
template <typename Value, typename Lookup>
bool ParseName(PyObject* text, const char* what, const char* names, Lookup lookup, Value* value) {
    if (text == nullptr) return true;
    if (!PyUnicode_Check(text)) {
        PyErr_Format(PyExc_TypeError, "%s: expected %s, got %.200s", what, names, Py_TYPE(text)->tp_name);
        return false;
    }
    const char* utf8 = PyUnicode_AsUTF8(text);
    if (utf8 == nullptr) return false;
    const auto found = lookup(utf8);
    if (!found) {
        PyErr_Format(PyExc_ValueError, "%s: expected %s, got %R", what, names, text);
        return false;
    }
    *value = *found;
    return true;
}

bool ParseMirror(PyObject* mirror, Request* request) {
    return ParseName(mirror, "mirror", "'none', 'horizontal', 'vertical' or 'both'",
                     [](const char* name) { return quadroll::MirrorNamed(name); }, &request->mirror);
}

bool ParseEasing(PyObject* easing, quadroll::Easing* value) {
    return ParseName(easing, "easing", "'linear', 'in', 'out' or 'in-out'",
                     [](const char* name) { return quadroll::EasingNamed(name); }, value);
}

bool ParseStyle(PyObject* style, Request* request) {
    if (style == nullptr) return true;
    if (!PyUnicode_Check(style)) {
        PyErr_Format(PyExc_TypeError, "style: expected 'horizontal' or 'vertical', got %.200s",
                     Py_TYPE(style)->tp_name);
        return false;
    }
    if (PyUnicode_CompareWithASCIIString(style, "horizontal") == 0) {
        request->style = quadroll::RollStyle::kHorizontal;
    } else if (PyUnicode_CompareWithASCIIString(style, "vertical") == 0) {
        request->style = quadroll::RollStyle::kVertical;
    } else {
        PyErr_Format(PyExc_ValueError, "style: expected 'horizontal' or 'vertical', got %R", style);
        return false;
    }
    return true;
}

bool ParseRect(PyObject* rect, Request* request) {
    if (rect == nullptr || rect == Py_None) return true;
    PyObject* items = PySequence_Fast(rect, "rect: expected (x, y, width, height)");
    if (items == nullptr) {
        PyErr_SetString(PyExc_TypeError, "rect: expected (x, y, width, height)");
        return false;
    }
    const bool four = PySequence_Fast_GET_SIZE(items) == 4;
    for (Py_ssize_t i = 0; four && i < 4; ++i) {
        // Any integer (int, numpy's integers), no float.
        PyObject* item = PySequence_Fast_GET_ITEM(items, i);
        PyObject* number = PyNumber_Index(item);
        if (number == nullptr) {
            PyErr_Clear();
            PyErr_Format(PyExc_TypeError, "rect: expected four ints, item %zd is %.200s", i, Py_TYPE(item)->tp_name);
            Py_DECREF(items);
            return false;
        }
        int overflow = 0;
        const long value = PyLong_AsLongAndOverflow(number, &overflow);
        Py_DECREF(number);
        request->rect[i] = overflow > 0 ? INT32_MAX : (overflow < 0 ? INT32_MIN : std::clamp<long>(value, INT32_MIN, INT32_MAX));
    }
    Py_DECREF(items);
    if (!four) {
        PyErr_SetString(PyExc_ValueError, "rect: expected four numbers (x, y, width, height)");
        return false;
    }
    request->wholePicture = false;
    return true;
}

bool CheckRect(const Request& request, const Picture& picture) {
    if (request.keepAlpha && picture.channels != 4) {
        PyErr_Format(PyExc_ValueError, "keep_alpha: needs (H, W, 4) pictures, got %zd channels", picture.channels);
        return false;
    }
    if (request.wholePicture) return true;
    const long x = request.rect[0], y = request.rect[1], w = request.rect[2], h = request.rect[3];
    if (w < 1 || h < 1) {
        PyErr_Format(PyExc_ValueError, "rect (%ld, %ld, %ld, %ld): the rectangle is empty", x, y, w, h);
        return false;
    }
    if (x < 0 || y < 0 || int64_t{x} + w > picture.width || int64_t{y} + h > picture.height) {
        PyErr_Format(PyExc_ValueError, "rect (%ld, %ld, %ld, %ld): reaches outside the %zdx%zd picture", x, y, w, h,
                     picture.width, picture.height);
        return false;
    }
    return true;
}

// ---- drawing (no Python calls: runs without the GIL)

void CopyRows(const Picture& from, const Picture& to) {
    const auto bytes = static_cast<size_t>(from.width * from.channels);
    for (Py_ssize_t y = 0; y < from.height; ++y) std::memcpy(to.top + y * to.rowStep, from.top + y * from.rowStep, bytes);
}

// Allocates nothing.
void Draw(const Picture& from, const Picture& to, const Picture& out, const Request& request, float progress) {
    int32_t x = 0, y = 0, w = static_cast<int32_t>(out.width), h = static_cast<int32_t>(out.height);
    if (!request.wholePicture) {
        // Outside the rectangle the frame shows FROM, as the host program's does.
        CopyRows(from, out);
        x = static_cast<int32_t>(request.rect[0]);
        y = static_cast<int32_t>(request.rect[1]);
        w = static_cast<int32_t>(request.rect[2]);
        h = static_cast<int32_t>(request.rect[3]);
    }
    if (w <= 0 || h <= 0) return;
    if (out.channels == 4 && (request.mirror != quadroll::Mirror::kNone || request.keepAlpha)) {
        // The 4-byte options' composition; its buffer row 0 is the
        // picture's last row, as for the plain frame below.
        const Py_ssize_t last = (out.height - 1) * out.rowStep;
        quadroll::RgbaFrame frame;
        frame.out = out.top + last;
        frame.from = from.top + last;
        frame.to = to.top + last;
        frame.rowStep = -out.rowStep;
        frame.rectX = x;
        frame.rectY = static_cast<int32_t>(out.height - (y + h));
        frame.rectWidth = w;
        frame.rectHeight = h;
        frame.style = request.style;
        frame.reverse = request.reverse;
        quadroll::RenderRgbaFrameWith(frame, progress, quadroll::RgbaOptions{request.mirror, request.keepAlpha});
        return;
    }
    // 3-byte pixels mirrored: the mirror of the frame of the mirrored
    // pictures, drawn in place (Frame::mirrorColumns). Rows are mirrored by
    // handing the roll the rectangle from its top row down instead of
    // bottom up.
    const bool columns = quadroll::MirrorsColumns(request.mirror);
    // The roll counts buffer rows from the bottom line: buffer row r is
    // picture row height - 1 - r, reached with the negated row step.
    const bool rows = quadroll::MirrorsRows(request.mirror);
    const Py_ssize_t firstRow = rows ? y : y + h - 1;
    const Py_ssize_t origin = firstRow * out.rowStep + Py_ssize_t{x} * out.channels;
    quadroll::Frame frame;
    frame.outOrigin = out.top + origin;
    frame.fromOrigin = from.top + origin;
    frame.toOrigin = to.top + origin;
    frame.stride = rows ? out.rowStep : -out.rowStep;
    frame.rectWidth = w;
    frame.rectHeight = h;
    frame.style = request.style;
    frame.reverse = request.reverse;
    frame.pixelBytes = static_cast<int32_t>(out.channels);
    frame.mirrorColumns = columns;
    quadroll::RenderFrame(frame, progress);
}

// ---- the output

PyObject* g_numpy = nullptr;        // the numpy module, once imported
bool g_numpyTried = false;

// A new (H, W, C) uint8 array (or memoryview over a bytearray).
PyObject* NewPicture(Py_ssize_t height, Py_ssize_t width, Py_ssize_t channels) {
    if (!g_numpyTried) {
        g_numpyTried = true;
        g_numpy = PyImport_ImportModule("numpy");
        if (g_numpy == nullptr) {
            if (!PyErr_ExceptionMatches(PyExc_ImportError)) return nullptr;
            PyErr_Clear();
        }
    }
    if (g_numpy != nullptr) return PyObject_CallMethod(g_numpy, "empty", "((nnn)s)", height, width, channels, "uint8");
    PyObject* bytes = PyByteArray_FromStringAndSize(nullptr, height * width * channels);
    if (bytes == nullptr) return nullptr;
    PyObject* flat = PyMemoryView_FromObject(bytes);
    Py_DECREF(bytes);
    if (flat == nullptr) return nullptr;
    PyObject* shaped = PyObject_CallMethod(flat, "cast", "s(nnn)", "B", height, width, channels);
    Py_DECREF(flat);
    return shaped;
}

// Draws one frame; returns a new reference to the output, or nullptr with
// an error set.
PyObject* RenderFrame(PyObject* fromObj, PyObject* toObj, PyObject* outObj, const Request& request, float progress) {
    View fromView, toView, outView;
    Picture from, to, out;
    if (!GetPicture(fromObj, "from_", false, &fromView, &from)) return nullptr;
    if (!GetPicture(toObj, "to", false, &toView, &to)) return nullptr;
    if (to.height != from.height || to.width != from.width || to.channels != from.channels) {
        PyErr_Format(PyExc_ValueError, "to: shape (%zd, %zd, %zd) differs from from_'s (%zd, %zd, %zd)", to.height,
                     to.width, to.channels, from.height, from.width, from.channels);
        return nullptr;
    }
    if (!CheckRect(request, from)) return nullptr;

    PyObject* result = nullptr;
    if (outObj == nullptr || outObj == Py_None) {
        result = NewPicture(from.height, from.width, from.channels);
        if (result == nullptr) return nullptr;
        outObj = result;
    } else {
        Py_INCREF(outObj);
        result = outObj;
    }
    if (!GetPicture(outObj, "out", true, &outView, &out)) {
        Py_DECREF(result);
        return nullptr;
    }
    if (out.height != from.height || out.width != from.width || out.channels != from.channels) {
        PyErr_Format(PyExc_ValueError, "out: shape (%zd, %zd, %zd) differs from from_'s (%zd, %zd, %zd)", out.height,
                     out.width, out.channels, from.height, from.width, from.channels);
        Py_DECREF(result);
        return nullptr;
    }
    // The roll reads source lines after it has drawn others: an output that
    // shares memory with an input would read its own drawing.
    if (Overlap(out, from) || Overlap(out, to)) {
        PyErr_Format(PyExc_ValueError, "out: shares memory with %s; pass a separate output",
                     Overlap(out, from) ? "from_" : "to");
        Py_DECREF(result);
        return nullptr;
    }

    // Inputs whose rows lie another distance apart than the output's are
    // copied to the output's layout first.
    std::vector<uint8_t> staging[2];
    Picture* inputs[2] = {&from, &to};
    try {
        for (int i = 0; i < 2; ++i) {
            if (inputs[i]->rowStep == out.rowStep) continue;
            staging[i].resize(static_cast<size_t>(std::abs(out.rowStep)) * static_cast<size_t>(out.height));
        }
    } catch (const std::bad_alloc&) {
        Py_DECREF(result);
        return PyErr_NoMemory();
    }

    Py_BEGIN_ALLOW_THREADS
    for (int i = 0; i < 2; ++i) {
        if (staging[i].empty()) continue;
        Picture copy = *inputs[i];
        copy.rowStep = out.rowStep;
        copy.top = staging[i].data() + (out.rowStep < 0 ? (out.height - 1) * -out.rowStep : 0);
        CopyRows(*inputs[i], copy);
        *inputs[i] = copy;
    }
    Draw(from, to, out, request, progress);
    Py_END_ALLOW_THREADS
    return result;
}

bool ParseCommon(PyObject* style, int reverse, PyObject* rect, PyObject* mirror, int keepAlpha, Request* request) {
    if (!ParseStyle(style, request) || !ParseRect(rect, request) || !ParseMirror(mirror, request)) return false;
    request->reverse = reverse != 0;
    request->keepAlpha = keepAlpha != 0;
    return true;
}

PyObject* Render(PyObject* /*module*/, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"from_", "to", "progress", "style", "reverse", "rect", "out",
                                     "mirror", "keep_alpha", nullptr};
    PyObject *from = nullptr, *to = nullptr, *style = nullptr, *rect = nullptr, *out = nullptr, *mirror = nullptr;
    double progress = 0.0;
    int reverse = 0, keepAlpha = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOd|OpOO$Op:render", const_cast<char**>(keywords), &from, &to,
                                     &progress, &style, &reverse, &rect, &out, &mirror, &keepAlpha))
        return nullptr;
    if (!(progress >= 0.0 && progress <= 1.0)) {
        char text[96];
        std::snprintf(text, sizeof text, "progress: expected 0 to 1, got %g", progress);
        PyErr_SetString(PyExc_ValueError, text);
        return nullptr;
    }
    Request request;
    if (!ParseCommon(style, reverse, rect, mirror, keepAlpha, &request)) return nullptr;
    // progress lies in 0 .. 1, so the narrowing is defined.
    return RenderFrame(from, to, out, request, static_cast<float>(progress));
}

// ---- frames(): an iterator over the n frames

struct FramesObject {
    PyObject_HEAD
    PyObject* from;
    PyObject* to;
    PyObject* out;  // Py_None: a new array per frame
    Request request;
    int32_t count;
    int32_t next;
};

void FramesDealloc(PyObject* self) {
    auto* frames = reinterpret_cast<FramesObject*>(self);
    PyObject_GC_UnTrack(self);
    Py_CLEAR(frames->from);
    Py_CLEAR(frames->to);
    Py_CLEAR(frames->out);
    PyTypeObject* type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);  // a heap type: each instance holds a reference
}

int FramesTraverse(PyObject* self, visitproc visit, void* arg) {
    auto* frames = reinterpret_cast<FramesObject*>(self);
    Py_VISIT(frames->from);
    Py_VISIT(frames->to);
    Py_VISIT(frames->out);
    return 0;
}

PyObject* FramesNext(PyObject* self) {
    auto* frames = reinterpret_cast<FramesObject*>(self);
    if (frames->next >= frames->count) return nullptr;  // StopIteration
    const int32_t index = frames->next++;
    return RenderFrame(frames->from, frames->to, frames->out, frames->request,
                       quadroll::EasedFrameProgress(frames->request.easing, index, frames->count));
}

PyObject* FramesLengthHint(PyObject* self, PyObject* /*unused*/) {
    auto* frames = reinterpret_cast<FramesObject*>(self);
    return PyLong_FromLong(frames->count - frames->next);
}

PyMethodDef kFramesMethods[] = {
    {"__length_hint__", FramesLengthHint, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot kFramesSlots[] = {
    {Py_tp_doc, const_cast<char*>("Iterator over the frames of one transition (see quadroll.frames).")},
    {Py_tp_dealloc, reinterpret_cast<void*>(FramesDealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(FramesTraverse)},
    {Py_tp_iter, reinterpret_cast<void*>(PyObject_SelfIter)},
    {Py_tp_iternext, reinterpret_cast<void*>(FramesNext)},
    {Py_tp_methods, kFramesMethods},
    {0, nullptr},
};

PyType_Spec kFramesTypeShape = {"quadroll.Frames", sizeof(FramesObject), 0, Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC,
                           kFramesSlots};

PyTypeObject* g_framesType = nullptr;

PyObject* Frames(PyObject* /*module*/, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"from_", "to", "n", "style", "reverse", "rect", "out",
                                     "mirror", "easing", "keep_alpha", nullptr};
    PyObject *from = nullptr, *to = nullptr, *count = nullptr, *style = nullptr, *rect = nullptr, *out = nullptr;
    PyObject *mirror = nullptr, *easing = nullptr;
    int reverse = 0, keepAlpha = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOO|OpOO$OOp:frames", const_cast<char**>(keywords), &from, &to,
                                     &count, &style, &reverse, &rect, &out, &mirror, &easing, &keepAlpha))
        return nullptr;
    PyObject* number = PyNumber_Index(count);  // any integer, no float
    if (number == nullptr) {
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "n: expected an int, got %.200s", Py_TYPE(count)->tp_name);
        return nullptr;
    }
    int overflow = 0;
    const long n = PyLong_AsLongAndOverflow(number, &overflow);
    Py_DECREF(number);
    if (overflow != 0 || n < 2 || n > INT32_MAX) {
        PyErr_Format(PyExc_ValueError, "n: expected 2 frames or more, got %R", count);
        return nullptr;
    }
    Request request;
    if (!ParseCommon(style, reverse, rect, mirror, keepAlpha, &request) || !ParseEasing(easing, &request.easing))
        return nullptr;
    // The pictures are checked now, so a mistake shows at the call, not at
    // the first frame.
    {
        View fromView, toView;
        Picture a, b;
        if (!GetPicture(from, "from_", false, &fromView, &a) || !GetPicture(to, "to", false, &toView, &b)) return nullptr;
        if (!CheckRect(request, a)) return nullptr;
    }
    auto* frames = PyObject_GC_New(FramesObject, g_framesType);
    if (frames == nullptr) return nullptr;
    Py_INCREF(from);
    Py_INCREF(to);
    PyObject* output = out != nullptr ? out : Py_None;
    Py_INCREF(output);
    frames->from = from;
    frames->to = to;
    frames->out = output;
    new (&frames->request) Request(request);
    frames->count = static_cast<int32_t>(n);
    frames->next = 0;
    PyObject_GC_Track(reinterpret_cast<PyObject*>(frames));
    return reinterpret_cast<PyObject*>(frames);
}

PyObject* EasedProgressOf(PyObject* /*module*/, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"t", "easing", nullptr};
    double t = 0.0;
    PyObject* easingName = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "d|O:eased_progress", const_cast<char**>(keywords), &t,
                                     &easingName))
        return nullptr;
    quadroll::Easing easing = quadroll::Easing::kLinear;
    if (!ParseEasing(easingName, &easing)) return nullptr;
    return PyFloat_FromDouble(quadroll::EasedProgress(easing, t));
}

PyMethodDef kMethods[] = {
    {"render", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(Render)), METH_VARARGS | METH_KEYWORDS,
     "render(from_, to, progress, style='horizontal', reverse=False, rect=None, out=None, *,\n"
     "       mirror='none', keep_alpha=False)\n--\n\n"
     "One frame of the four-piece roll from from_ to to at progress 0 (from_) to 1 (to).\n"
     "from_, to and out are (H, W, 3) or (H, W, 4) uint8 buffers of one shape. rect is\n"
     "(x, y, width, height) from the top-left corner; outside it the frame shows from_.\n"
     "mirror ('none', 'horizontal', 'vertical', 'both') starts the roll from another corner:\n"
     "the mirror of the frame of the mirrored pictures. keep_alpha (4 channels) gives each\n"
     "pixel the alpha of the source pixel it shows; otherwise the roll is opaque.\n"
     "Returns out, or a new numpy array when out is None."},
    {"frames", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(Frames)), METH_VARARGS | METH_KEYWORDS,
     "frames(from_, to, n, style='horizontal', reverse=False, rect=None, out=None, *,\n"
     "       mirror='none', easing='linear', keep_alpha=False)\n--\n\n"
     "An iterator over the n frames of the transition: frame i at progress i / (n - 1),\n"
     "as `quadroll render --frames n` draws them; with easing ('in', 'out', 'in-out') at\n"
     "eased_progress(i / (n - 1), easing). mirror and keep_alpha as for render. With out\n"
     "given, each frame is drawn into out and out is yielded."},
    {"eased_progress", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(EasedProgressOf)),
     METH_VARARGS | METH_KEYWORDS,
     "eased_progress(t, easing='linear')\n--\n\n"
     "The progress a position t (0 to 1, clamped) is drawn at with an easing:\n"
     "t, t*t, t*(2-t) or (t*t)*(3-2t), in binary64, rounded once to binary32."},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT,
    "quadroll",
    "The four-piece roll transition on numpy arrays and other uint8 buffers.",
    -1,
    kMethods,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit_quadroll(void) {
    g_framesType = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&kFramesTypeShape));
    if (g_framesType == nullptr) return nullptr;
    PyObject* module = PyModule_Create(&kModule);
    if (module == nullptr) return nullptr;
    if (PyModule_AddStringConstant(module, "__version__", QUADROLL_VERSION_STRING) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
