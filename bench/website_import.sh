#!/usr/bin/env bash
# Articles into a WordPress site's own tables with the preset (a post in
# wp_posts, its category in wp_term_relationships, the statements after the
# run), against the same articles with the same columns into one table, in
# the same run:
#
#   bench/website_import.sh [FILES [RUNS [BYTES]]]     (default 5000 5 2000)
#
# On a fresh database of the sandbox WordPress installs itself
# (tests/website/wp-install.php). Each run starts from emptied tables after a
# pause, and the two imports take turns going first. Prints the median rate
# of each with its spread, and their ratio. VARNEL_CLI names another
# varnel-cli (default build/src/cli/varnel-cli).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=../tests/website/website-lib.sh
. "$root/tests/website/website-lib.sh"

files=${1:-5000} runs=${2:-5} bytes=${3:-2000}
require_tools php mariadb python3
require_sandbox
require_cli "${VARNEL_CLI:-$root/build/src/cli/varnel-cli}"
make_database bench
export VARNEL_DB_NAME=$database VARNEL_TABLE_PREFIX=wp_ VARNEL_DB_SOCKET=
installed=$(php "$here/wp-install.php") || fail "wp-install.php failed"
category=$(sed -n 's/^term_taxonomy_id=\([0-9][0-9]*\)$/\1/p' <<<"$installed")
sql "$database" -e "create table one_posts like wp_posts"

folder=$work/articles
python3 - "$folder" "$files" "$bytes" "$root/presets/wordpress.ini.in" "$category" "$work/one.ini" <<'PY'
import os, sys
folder, files, size, preset, category, one = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5], sys.argv[6]
os.makedirs(folder)
line = '春风又绿江南岸，明月何时照我还。'
for i in range(files):
    text = (f'第{i}篇\n' + line * (size // len(line.encode()) + 1)).encode()[:size].decode(errors='ignore')
    open(os.path.join(folder, f'文章{i}.txt'), 'w', encoding='utf-8').write(text)
# The preset's rows of wp_posts alone, into one_posts, with nothing after.
rows, out = [], []
for l in open(preset, encoding='utf-8').read().replace('{前缀}', 'wp_').replace('{状态}', 'publish').replace('{分类}', category).split('\n'):
    if l.startswith('编辑框表名='):
        l = '编辑框表名=one_posts'
    elif l.startswith('编辑框导入后SQL='):
        l = '编辑框导入后SQL='
    out.append(l)
text = '\n'.join(out)
# Renumber the mapping without the rows of the linked table.
import re
cells = {}
for k, n, v in re.findall(r'^(字段名或位置|数据来源|数据配置)\((\d+)\)=(.*)$', text, re.M):
    cells.setdefault(int(n), {})[k] = v
keep = [c for _, c in sorted(cells.items()) if 'term_relationships' not in c['字段名或位置']]
head = [l for l in text.split('\n') if not re.match(r'^(字段名或位置|数据来源|数据配置)\(\d+\)=|^字段数=', l)]
body = [f'字段数={len(keep)}'] + [f'{k}({i})={c[k]}' for i, c in enumerate(keep, 1) for k in ('字段名或位置', '数据来源', '数据配置')]
open(one, 'wb').write('\r\n'.join(head + body).encode('gb18030') + b'\r\n')
PY

# import NAME OPTION...: the seconds one import of the folder takes.
import_seconds() {
  local name=$1 start end
  shift
  start=$(date +%s.%N)
  XDG_CONFIG_HOME=$work/xdg MYSQL_PWD=$VARNEL_DB_PASSWORD "$cli" import --no-defaults \
    --server "$VARNEL_DB_HOST:$VARNEL_DB_PORT" --user "${VARNEL_DB_USER:-root}" --database "$database" \
    --folder "$folder" --types '*.txt' --quiet "$@" >"$work/$name.out" 2>&1 || fail "the $name import failed: $(cat "$work/$name.out")"
  end=$(date +%s.%N)
  python3 -c "print($end - $start)"
}
fresh() {
  sql "$database" -e "truncate $1; flush tables"
  sleep 1
}
printf '[\xd6\xf7\xbd\xe7\xc3\xe6]\r\n' >"$work/empty.ini"
mkdir -p "$work/xdg"
wp=() one=()
for ((r = 0; r < runs; r++)); do
  order=(wp one)
  ((r % 2)) && order=(one wp)
  for method in "${order[@]}"; do
    if [[ $method == wp ]]; then
      fresh "wp_posts"
      sql "$database" -e "truncate wp_term_relationships"
      wp+=("$(import_seconds wp --config "$work/empty.ini" --preset wordpress --table-prefix wp_ --category "$category")")
      [[ $(sql "$database" -e "select count(*) from wp_term_relationships") == "$files" ]] || fail "WordPress did not get every article"
    else
      fresh one_posts
      one+=("$(import_seconds one --config "$work/one.ini")")
      [[ $(sql "$database" -e "select count(*) from one_posts") == "$files" ]] || fail "one table did not get every article"
    fi
  done
done
python3 - "$files" "$bytes" "${wp[*]}" "${one[*]}" <<'PY'
import statistics, sys
files, size = int(sys.argv[1]), int(sys.argv[2])
wp = [float(x) for x in sys.argv[3].split()]
one = [float(x) for x in sys.argv[4].split()]
rate = lambda s: files / s
def line(name, secs):
    r = sorted(rate(s) for s in secs)
    print(f'  {name:<58} {statistics.median(r):8.0f} files/s ({r[0]:.0f} .. {r[-1]:.0f})')
print(f'website_import: {files} articles of about {size} bytes, median of {len(wp)}, order rotating')
line('WordPress preset (wp_posts + wp_term_relationships, after)', wp)
line('the same columns into one table (one_posts)', one)
ratios = sorted(o / w for w, o in zip(wp, one))
print(f'  WordPress ÷ one table: {statistics.median(ratios):.3f} ({ratios[0]:.3f} .. {ratios[-1]:.3f})')
PY
