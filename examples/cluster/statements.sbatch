#!/bin/bash
# One statement per customer, split over a Slurm job array. Task K of N makes the records at
# positions p (from 1, in the query's order) with p mod N = K; every task reads the same source
# from shared storage and writes into the same folder, each with its own manifest.
#
#   sbatch --array=0-15 statements.sbatch             # 16 tasks
#   scribix shards check statements                   # complete, or which shards to run again
#   sbatch --export=ALL,SHARD=3/16 statements.sbatch  # shard 3 again: it makes what is missing
#
# Resubmitting the whole array works too: complete shards only check their documents and end.
# The settings below can be given in the environment (sbatch --export=ALL,OUT=/shared/x ...).
# By default it runs, from the top of a clone, on the example's own template and 200 customers
# (examples/cluster/make_example.sh made them): each statement's form fields id and customer
# get the record's values (--merge-fields), its table the record's row.
#SBATCH --job-name=statements
#SBATCH --cpus-per-task=1
#SBATCH --mem=200M
#SBATCH --time=01:00:00
#SBATCH --output=statements-%A_%a.log
set -euo pipefail

TEMPLATE=${TEMPLATE:-examples/cluster/statement.docx}
SOURCE=${SOURCE:-examples/cluster/customers.db}
SQL=${SQL:-'select * from customers order by id'}  # the same order in every task
NAME=${NAME:-'{id}-{customer}.docx'}
OUT=${OUT:-statements}

shard=(--shard)  # K and N from the array task
if [ -n "${SHARD:-}" ]; then shard=(--shard "$SHARD"); fi

exec "${SCRIBIX:-scribix}" run --template "$TEMPLATE" --db "$SOURCE" --sql "$SQL" --per-record \
  --merge-fields "${shard[@]}" --name "$NAME" --out "$OUT" --quiet
