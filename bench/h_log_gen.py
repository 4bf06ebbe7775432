# Writes the log that h_regex reads: about 10 MB of CR LF lines, one in ten an ERROR.
import sys

levels = ["INFO", "INFO", "WARN", "INFO", "INFO", "INFO", "DEBUG", "INFO", "INFO", "ERROR"]
lines = []
size = 0
i = 0
target = int(sys.argv[2]) if len(sys.argv) > 2 else 10_000_000
while size < target:
    i += 1
    line = "2026-12-13 %02d:%02d:%02d %s user=u%d action=a%d ms=%d\r\n" % (
        i // 3600 % 24, i // 60 % 60, i % 60, levels[i % 10], i * 7919 % 10007, i % 17, i * 31 % 1000)
    lines.append(line)
    size += len(line)
with open(sys.argv[1], "w", newline="") as f:
    f.write("".join(lines))
