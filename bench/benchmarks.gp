# The chart of docs/benchmarks.md: one panel per block of the data file that
# tamsel_compare --chart-data writes. Called with data and output set.
set terminal pngcairo size 1200,900 font "sans,10"
set output output
set style fill solid 0.8 border -1
set boxwidth 0.6
set yrange [0:*]
set grid ytics
set xtics nomirror
unset key
set multiplot layout 2,2
do for [panel = 0:3] {
    set title system(sprintf("awk 'BEGIN{n=0} /^# /{if (n++ == %d) {sub(/^# /, \"\"); print}}' '%s'", panel, data))
    plot data index panel using 0:2:xtic(1) with boxes lc rgb "#4a7ab5", \
         '' index panel using 0:2:(sprintf("%.0f", $2)) with labels offset 0,0.7
}
unset multiplot
