# The include table: which folders the files of each folder may include
# with #include "...", and which system headers (#include <...>) they may
# name. A folder of sources under render/, host/, common/, cli/ or
# adapters/ that is not in the table is itself a fault, so a new folder
# takes a row before it builds. The CLI's layers are listed bottom up: each
# uses only the layers below it (docs/cli-design.md).
#
# Row: folder | folders (or generated headers) it may include | system headers
# System headers: "std" (the C++ standard library only), "std+LIST" (and
# those), or "any".
set(QUADROLL_INCLUDE_TABLE
  "render|render|std+immintrin.h,emmintrin.h,tmmintrin.h,smmintrin.h,arm_neon.h,wasm_simd128.h,cpuid.h"
  "host|host render|any"
  "common|common|std+stb_easy_font.h"
  "cli/plumbing|cli/plumbing|any"
  "cli/pictures|cli/pictures cli/plumbing common host|any"
  "cli/module|cli/module cli/pictures cli/plumbing common host render|any"
  "cli/media|cli/media cli/module cli/pictures cli/plumbing common host|any"
  "cli/media/copy|cli/media/copy cli/media cli/module cli/pictures cli/plumbing common host|any"
  "cli/commands|cli/commands cli/media/copy cli/media cli/module cli/pictures cli/plumbing common host|any"
  "cli|cli/commands cli/plumbing quadroll_version.h|any"
  "adapters/frei0r|adapters/frei0r host render quadroll_version.h|any"
  "adapters/gstreamer|adapters/gstreamer host render quadroll_version.h|any"
  "adapters/obs|adapters/obs host render|any"
  "adapters/python|adapters/python host render quadroll_version.h|any"
  "adapters/wasm|adapters/wasm host render common|std+malloc.h,stb_image_resize.h"
  "adapters/kdenlive||any")
# The top folders whose every source folder must have a row.
set(QUADROLL_INCLUDE_ROOTS render host common cli adapters)
