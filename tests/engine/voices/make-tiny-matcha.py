#!/usr/bin/python3
"""Makes a tiny voice of the Matcha family, laid out as sherpa-onnx's published
Matcha voices are (an acoustic model, a vocoder model beside it, tokens.txt,
lexicon.txt), whose audio shows which tokens reached the model: each token id
becomes a level of id / 1000 held for SAMPLES_PER_TOKEN samples.

    make-tiny-matcha.py FOLDER TOKEN=ID... -- WORD=TOKEN[,TOKEN...]...

The acoustic model has the graph inputs sherpa-onnx 1.13.4 gives a Matcha
model without speakers, by position: x (int64 [1, N]), x_length (int64 [1]),
noise_scale and length_scale (float [1]); its output "mel" (not named
"audio_output", so the vocoder is used) holds the levels as a mel of one band.
Its metadata are the keys that version's loader requires (sample_rate,
n_speakers, use_eos_bos, pad_id; sherpa-onnx/csrc/offline-tts-matcha-model.cc),
with jieba 1 as the published Chinese voices have it (matcha-icefall-zh-baker),
which reads the text by its lexicon (character-lexicon.cc). The loader puts the
pad token (id 0) between all tokens. The vocoder is of the HiFi-GAN kind
(metadata model_type "hifigan", sherpa-onnx/csrc/hifigan-vocoder.cc): one input,
the mel, and the audio as its output, here the mel flattened.
"""
import os
import sys

import onnx
from onnx import TensorProto, helper

SAMPLE_RATE = 22050
SAMPLES_PER_TOKEN = 4


def constant(name, dims, values, kind=TensorProto.INT64):
    return helper.make_node("Constant", [], [name], value=helper.make_tensor(name + "_value", kind, dims, values))


def save(graph, metadata, path):
    result = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
    result.ir_version = 8
    helper.set_model_props(result, metadata)
    onnx.checker.check_model(result)
    onnx.save(result, path)


def acoustic_model(path):
    nodes = [
        helper.make_node("Cast", ["x"], ["x_float"], to=TensorProto.FLOAT),
        constant("scale", [], [0.001], TensorProto.FLOAT),
        helper.make_node("Mul", ["x_float", "scale"], ["levels"]),
        constant("last_axis", [1], [2]),
        helper.make_node("Unsqueeze", ["levels", "last_axis"], ["levels_3d"]),
        constant("held", [3], [1, 1, SAMPLES_PER_TOKEN]),
        helper.make_node("Expand", ["levels_3d", "held"], ["held_levels"]),
        constant("one_band", [3], [1, 1, -1]),
        helper.make_node("Reshape", ["held_levels", "one_band"], ["mel"]),
    ]
    scalar = lambda name, kind: helper.make_tensor_value_info(name, kind, [1])
    graph = helper.make_graph(
        nodes, "tiny-matcha",
        [helper.make_tensor_value_info("x", TensorProto.INT64, [1, "N"]),
         scalar("x_length", TensorProto.INT64),
         scalar("noise_scale", TensorProto.FLOAT),
         scalar("length_scale", TensorProto.FLOAT)],
        [helper.make_tensor_value_info("mel", TensorProto.FLOAT, [1, 1, "T"])])
    save(graph, {
        "model_type": "matcha-tts",
        "language": "Chinese",
        "sample_rate": str(SAMPLE_RATE),
        "n_speakers": "1",
        "use_eos_bos": "0",
        "pad_id": "0",
        "jieba": "1",
        "has_espeak": "0",
    }, path)


def vocoder(path):
    graph = helper.make_graph(
        [constant("flat", [2], [1, -1]), helper.make_node("Reshape", ["mel", "flat"], ["audio"])], "tiny-hifigan",
        [helper.make_tensor_value_info("mel", TensorProto.FLOAT, [1, 1, "T"])],
        [helper.make_tensor_value_info("audio", TensorProto.FLOAT, [1, "T"])])
    save(graph, {"model_type": "hifigan", "sample_rate": str(SAMPLE_RATE)}, path)


def main():
    folder = sys.argv[1]
    split = sys.argv.index("--")
    tokens = [argument.split("=", 1) for argument in sys.argv[2:split]]
    words = [argument.split("=", 1) for argument in sys.argv[split + 1:]]
    os.makedirs(folder, exist_ok=True)
    acoustic_model(os.path.join(folder, "model-steps-3.onnx"))
    vocoder(os.path.join(folder, "hifigan_v2.onnx"))
    with open(os.path.join(folder, "tokens.txt"), "w", encoding="utf-8") as out:
        for token, number in tokens:
            out.write(f"{token} {number}\n")
    with open(os.path.join(folder, "lexicon.txt"), "w", encoding="utf-8") as out:
        for word, spelled in words:
            out.write(word + " " + " ".join(spelled.split(",")) + "\n")


if __name__ == "__main__":
    main()
