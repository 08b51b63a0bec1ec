#!/usr/bin/env python3
# Alternates two bench binaries on the documented scene-load command and prints
# the medians (of each run's median) and the ratios to the same run's raw parse.
import json, statistics, subprocess, sys
before, after = sys.argv[1], sys.argv[2]
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
flt = '^BM_(SceneLoadK01|SceneLoadAloneK01|SceneFreeK01|SimdjsonParse.*|StageLoadAndFree|StageLoadAlone|StageFree)$'
res = {before: [], after: []}
for r in range(runs):
    for b in (before, after):
        out = subprocess.run([b, '--benchmark_filter=' + flt, '--benchmark_repetitions=8',
                              '--benchmark_enable_random_interleaving=true', '--benchmark_min_time=0.2',
                              '--benchmark_format=json'], capture_output=True, text=True).stdout
        per = {}
        for x in json.loads(out)['benchmarks']:
            if x.get('run_type') == 'iteration':
                per.setdefault(x['run_name'], []).append(x['real_time'] / 1000.0)
        res[b].append({k: statistics.median(v) for k, v in per.items()})
rows = [('K01_Atelier: load alone', 'BM_SceneLoadAloneK01', 'BM_SimdjsonParseK01'),
        ('K01_Atelier: free of the loaded scene', 'BM_SceneFreeK01', 'BM_SimdjsonParseK01'),
        ('K01_Atelier: load with the free', 'BM_SceneLoadK01', 'BM_SimdjsonParseK01'),
        ('synthetic stage: load alone', 'BM_StageLoadAlone', 'BM_SimdjsonParseSyntheticStage'),
        ('synthetic stage: free of the loaded scene', 'BM_StageFree', 'BM_SimdjsonParseSyntheticStage'),
        ('synthetic stage: load with the free', 'BM_StageLoadAndFree', 'BM_SimdjsonParseSyntheticStage'),
        ('raw simdjson parse, K01_Atelier (437 KB)', 'BM_SimdjsonParseK01', None),
        ('raw simdjson parse, synthetic stage (895 KB)', 'BM_SimdjsonParseSyntheticStage', None)]
print('| measure (median ms) | before | after | before / raw parse | after / raw parse |')
print('|---|---:|---:|---:|---:|')
for label, name, floor in rows:
    mb = statistics.median(r[name] for r in res[before]); ma = statistics.median(r[name] for r in res[after])
    if floor:
        rb = statistics.median(r[name] / r[floor] for r in res[before]); ra = statistics.median(r[name] / r[floor] for r in res[after])
        print(f'| {label} | {mb:.2f} | {ma:.2f} | {rb:.1f}x | {ra:.1f}x |')
    else:
        print(f'| {label} | {mb:.3f} | {ma:.3f} | | |')
