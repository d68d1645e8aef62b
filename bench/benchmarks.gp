# The chart of docs/benchmarks.md: one panel per block of the data file that
# tamsel_compare --chart-data writes, each bar a library's cost over the
# lowest of its group, on a logarithmic scale so that 1.2× and 20× both show.
# Called with data and output set.
palette = "#3b6fb6 #9a9a9a #e39a2d #c0504d #5d9e4a"
panels = int(system(sprintf("grep -c '^# title ' '%s'", data)))
rows = (panels + 1) / 2
# The line of block `panel` that starts with prefix, without it.
line(prefix, panel) = system(sprintf("awk -v n=%d '/^# %s /{ if (n-- == 0) { sub(/^# %s /, \"\"); print } }' '%s'", \
                                     panel, prefix, prefix, data))
label(value) = value < 1.995 ? sprintf("%.2f", value) : value < 9.95 ? sprintf("%.1f", value) : sprintf("%.0f", value)

set terminal pngcairo size 1200, 320 * rows + 40 font "sans,10"
set output output
set datafile missing "?"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set logscale y
set ytics ("1×" 1, "2×" 2, "5×" 5, "10×" 10, "20×" 20, "50×" 50, "100×" 100, "200×" 200, "500×" 500, \
           "1000×" 1000) nomirror
set grid ytics
set xtics nomirror scale 0
set ylabel "× the lowest"
set key outside right top vertical samplen 1.5 width -2 font ",9" autotitle columnheader
set multiplot layout rows, 2 title "Each bar a library's time (memory, last panel) over the lowest of its group: 1× is the fastest"
do for [panel = 0:panels - 1] {
    set title line("title", panel)
    colours = line("colours", panel)
    n = words(colours)
    # Room above the highest bar for its label, and at least up to 2×.
    top = 2
    set autoscale y
    do for [i = 1:n] {
        stats data index panel using i + 1 nooutput
        if (STATS_max > top) { top = STATS_max }
    }
    set yrange [0.5:top * 1.5]
    plot for [i = 1:n] data index panel using i + 1:xtic(1) \
             lc rgb word(palette, int(word(colours, i)) + 1), \
         for [i = 1:n] '' index panel using ($0 + (i - (n + 1) / 2.0) / (n + 1)):i + 1:(label(column(i + 1))) \
             with labels offset 0, 0.6 font ",8" notitle
}
unset multiplot
