#!/bin/sh
# The committed seed corpus is exactly what fuzz/make_corpus.py writes, so
# its progress seeds follow the table the differential test uses.
# Usage: check_fuzz_corpus.sh PYTHON SOURCE_DIR SCRATCH_DIR
set -eu
python=$1
source=$2
scratch=$3
rm -rf "$scratch"
"$python" "$source/fuzz/make_corpus.py" "$scratch"
if ! diff -r "$source/fuzz/corpus" "$scratch" >&2; then
    echo "FAIL: fuzz/corpus is stale; run fuzz/make_corpus.py and commit the result" >&2
    exit 1
fi
echo "fuzz/corpus: $(ls "$scratch" | wc -l) seeds, as make_corpus.py writes them"
