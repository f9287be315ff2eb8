#!/usr/bin/python3
"""Makes a tiny voice of the Kokoro family, laid out as sherpa-onnx's published
Kokoro voices with Chinese are (model.onnx, voices.bin, tokens.txt,
lexicon-zh.txt), whose audio shows which tokens reached the model: each token
id becomes a level of id / 1000 held for SAMPLES_PER_TOKEN samples.

    make-tiny-kokoro.py FOLDER TOKEN=ID... -- WORD=TOKEN[,TOKEN...]...

The model has the graph inputs sherpa-onnx 1.13.4 gives a Kokoro model, by
position: tokens (int64 [1, N]), style (float [1, STYLE]) and speed (float
[1]); its metadata are the keys that version's loader requires (sample_rate,
n_speakers, has_espeak, style_dim "ROWS,1,STYLE") with version 2, which reads
Chinese by a lexicon and the rest with eSpeak NG
(sherpa-onnx/csrc/offline-tts-kokoro-model.cc, offline-tts-kokoro-impl.h and
kokoro-multi-lang-lexicon.cc; scripts/kokoro/v1.1-zh/add_meta_data.py for the
publisher's keys). voices.bin holds n_speakers × ROWS × STYLE float32 zeros,
the size that loader checks. The loader also looks up the space and the
punctuation tokens " , . ! ? ; :" by name: give them.
"""
import os
import struct
import sys

import onnx
from onnx import TensorProto, helper

SAMPLE_RATE = 24000
SAMPLES_PER_TOKEN = 4
ROWS, STYLE = 64, 4
SPEAKERS = 1


def model():
    constant = lambda name, dims, values, kind=TensorProto.INT64: helper.make_node(
        "Constant", [], [name], value=helper.make_tensor(name + "_value", kind, dims, values))
    nodes = [
        helper.make_node("Cast", ["tokens"], ["tokens_float"], to=TensorProto.FLOAT),
        constant("scale", [], [0.001], TensorProto.FLOAT),
        helper.make_node("Mul", ["tokens_float", "scale"], ["levels"]),
        constant("last_axis", [1], [2]),
        helper.make_node("Unsqueeze", ["levels", "last_axis"], ["levels_3d"]),
        constant("held", [3], [1, 1, SAMPLES_PER_TOKEN]),
        helper.make_node("Expand", ["levels_3d", "held"], ["held_levels"]),
        constant("flat", [2], [1, -1]),
        helper.make_node("Reshape", ["held_levels", "flat"], ["audio"]),
    ]
    graph = helper.make_graph(
        nodes, "tiny-kokoro",
        [helper.make_tensor_value_info("tokens", TensorProto.INT64, [1, "N"]),
         helper.make_tensor_value_info("style", TensorProto.FLOAT, [1, STYLE]),
         helper.make_tensor_value_info("speed", TensorProto.FLOAT, [1])],
        [helper.make_tensor_value_info("audio", TensorProto.FLOAT, [1, "T"])])
    result = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
    result.ir_version = 8
    helper.set_model_props(result, {
        "model_type": "kokoro",
        "language": "multi-lang, e.g., English, Chinese",
        "sample_rate": str(SAMPLE_RATE),
        "n_speakers": str(SPEAKERS),
        "has_espeak": "1",
        "version": "2",
        "voice": "en-us",
        "style_dim": f"{ROWS},1,{STYLE}",
    })
    onnx.checker.check_model(result)
    return result


def main():
    folder = sys.argv[1]
    split = sys.argv.index("--")
    tokens = [argument.split("=", 1) for argument in sys.argv[2:split]]
    words = [argument.split("=", 1) for argument in sys.argv[split + 1:]]
    os.makedirs(folder, exist_ok=True)
    onnx.save(model(), os.path.join(folder, "model.onnx"))
    with open(os.path.join(folder, "voices.bin"), "wb") as out:
        out.write(struct.pack("<%df" % (SPEAKERS * ROWS * STYLE), *([0.0] * (SPEAKERS * ROWS * STYLE))))
    with open(os.path.join(folder, "tokens.txt"), "w", encoding="utf-8") as out:
        for token, number in tokens:
            # The space is written as a line with its id alone.
            out.write(f"{number}\n" if token == " " else f"{token} {number}\n")
    with open(os.path.join(folder, "lexicon-zh.txt"), "w", encoding="utf-8") as out:
        for word, spelled in words:
            out.write(word + " " + " ".join(spelled.split(",")) + "\n")


if __name__ == "__main__":
    main()
