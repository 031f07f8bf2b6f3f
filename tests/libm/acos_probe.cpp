// acos_probe - the platform libm's arc cosine over a fixed argument sequence,
// so that two platforms' libms can be compared bit for bit. The roll's
// geometry takes its angles from std::acos; a platform whose acos rounds
// differently may draw a different line where a value sits on a boundary.
//
//   acos_probe write FILE [COUNT]   write COUNT results (binary64, this
//                                   machine's byte order) to FILE
//   acos_probe compare A B          count differing results, largest in ulps
//
// The arguments come from std::mt19937_64, whose sequence the C++ standard
// fixes: uniform over [-1, 1], magnitudes spread over 60 binades, and
// values within 2^-33 of -1 and 1 where acos is steepest.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

double Argument(std::mt19937_64& rng, uint64_t i) {
    const uint64_t bits = rng();
    const double sign = bits >> 63 ? -1.0 : 1.0;
    switch (i % 3) {
        case 0: return static_cast<double>(bits >> 11) * 0x1p-53 * 2.0 - 1.0;
        case 1: return sign * std::ldexp(1.0 + static_cast<double>(bits & 0xFFFFFFFFFFFFFull) * 0x1p-52,
                                         -1 - static_cast<int>((bits >> 52) % 60));
        default: return sign * (1.0 - static_cast<double>((bits >> 12) & 0xFFFFF) * 0x1p-53);
    }
}

int Usage() {
    std::fprintf(stderr, "usage: acos_probe write FILE [COUNT] | acos_probe compare A B\n");
    return 2;
}

bool Read(const char* path, std::vector<double>* out) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    double v;
    while (std::fread(&v, sizeof v, 1, f) == 1) out->push_back(v);
    std::fclose(f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Usage();
        return 0;
    }
    if (argc >= 3 && argc <= 4 && std::strcmp(argv[1], "write") == 0) {
        const uint64_t count = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 3000000;
        std::vector<double> results(count);
        std::mt19937_64 rng(20261224);
        for (uint64_t i = 0; i < count; ++i) results[i] = std::acos(Argument(rng, i));
        const std::string tmp = std::string(argv[2]) + ".part";
        FILE* f = std::fopen(tmp.c_str(), "wb");
        if (f == nullptr || std::fwrite(results.data(), sizeof(double), count, f) != count || std::fclose(f) != 0 ||
            std::rename(tmp.c_str(), argv[2]) != 0) {
            std::fprintf(stderr, "acos_probe: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0) {
        std::vector<double> a, b;
        if (!Read(argv[2], &a) || !Read(argv[3], &b) || a.size() != b.size() || a.empty()) {
            std::fprintf(stderr, "acos_probe: %s and %s are not two result files of one length\n", argv[2], argv[3]);
            return 1;
        }
        std::mt19937_64 rng(20261224);
        uint64_t differing = 0, worst = 0;
        double worstArg = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            const double x = Argument(rng, i);
            const int64_t ia = std::bit_cast<int64_t>(a[i]), ib = std::bit_cast<int64_t>(b[i]);
            if (ia == ib) continue;
            ++differing;
            const uint64_t ulps = static_cast<uint64_t>(ia > ib ? ia - ib : ib - ia);
            if (ulps > worst) worst = ulps, worstArg = x;
        }
        std::printf("acos: %zu arguments, %llu results differ", a.size(), static_cast<unsigned long long>(differing));
        if (differing) std::printf(", at most %llu ulp (acos(%a))", static_cast<unsigned long long>(worst), worstArg);
        std::printf("\n");
        return 0;
    }
    return Usage();
}
